// A workspace document's file set made of one raw file written for the test, ready for a
// processing run: the file's header read, the current stream's window set, the processed file
// "<name>.skb" beside it.
#pragma once

#include "workspace/PelmiraGUIDoc.h"

#include "testsupport/RecordBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

inline void UseRawFile(CPelmiraGUIDoc& doc, const std::filesystem::path& path, const testsupport::Bytes& raw,
                       const SYSTEMTIME& start, const SYSTEMTIME& stop)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(raw.data()),
                                                static_cast<std::streamsize>(raw.size()));
    doc.m_strDataFilePath = doc.m_strRawFilePath = path.string();
    doc.m_strProcessedFilePath = std::filesystem::path(path).replace_extension(".skb").string();
    doc.m_bRawFile = true;
    EXPECT_TRUE(doc.m_rawFileInfo.ReadHeader(raw.data(), raw.size()));
    doc.m_rawFileInfo.m_Path = path.string();
    doc.m_rawFileInfo.m_CurrentInfo.m_WindowStart = CSystemTime(start);
    doc.m_rawFileInfo.m_CurrentInfo.m_WindowStop = CSystemTime(stop);
}
