/*
 * Sorts data files into raw, processed and averaged by name, and finds the files that belong with
 * an opened one. FindDataFiles gathers the names in the folder that share the opened file's stem,
 * picks one raw and one processed file through the name tests, and drops one of them if their
 * instrument headers differ. The outcome is left in the document's flags and paths.
 */
#include "workspace/PelmiraGUIDoc.h"

#include "core/SplitPath.h"
#include "platform/AsciiCase.h"
#include "platform/SameFile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The lower-cased extension of the file's own name, dot included; empty without one.
std::string OwnExtension(const std::string& path)
{
    // Paths may come from Windows: split on both separators.
    const std::string name = CSplitPath::LastComponent(path);
    // Only the last dot counts: "a.b.SKQ" gives ".skq".
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : AsciiLower(name.substr(dot));
}

bool IsOneOf(const std::string& ext, std::initializer_list<std::string_view> kinds)
{
    return std::find(kinds.begin(), kinds.end(), ext) != kinds.end();
}

// A regular file (links followed) of non-zero size.
bool IsNonEmptyFile(const fs::path& path)
{
    // The error_code overloads turn a missing or unreadable file into false instead of an
    // exception.
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return false;
    const auto size = fs::file_size(path, ec);
    return !ec && size != 0;
}

// Up to n bytes from the start of the file; false when it cannot be opened.
bool ReadStart(const std::string& path, std::vector<char>& bytes, size_t n)
{
    std::ifstream in(fs::path(path), std::ios::binary);
    if (!in)
        return false;
    bytes.assign(n, 0);
    in.read(bytes.data(), static_cast<std::streamsize>(n));
    // A file shorter than n still succeeds, with the buffer cut to what was read, so callers must
    // check the size.
    bytes.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return true;
}

} // namespace

bool CPelmiraGUIDoc::IsRawDataFile(const std::string& path)
{
    return IsOneOf(OwnExtension(path), {".skq", ".ktp", ".mrv", ".zmp"});
}

bool CPelmiraGUIDoc::IsWaveDataFile(const std::string& path)
{
    return IsOneOf(OwnExtension(path), {".skq", ".zmp", ".skb"});
}

bool CPelmiraGUIDoc::IsProcessedDataFile(const std::string& path)
{
    return OwnExtension(path) == ".skb";
}

bool CPelmiraGUIDoc::IsAveragedDataFile(const std::string& path)
{
    const std::string name = AsciiLower(CSplitPath::LastComponent(path));
    return name.find("_avgd.") != std::string::npos || name.find("_avgd_") != std::string::npos;
}

bool CPelmiraGUIDoc::SameInstrumentHeader(const std::string& path1, const std::string& path2)
{
    std::vector<char> a, b;
    if (!ReadStart(path1, a, kConfigRecordsBytes) || !ReadStart(path2, b, kConfigRecordsBytes))
        return false;
    // A file too short to hold the header never matches; bytes read beyond the header are not
    // compared.
    if (a.size() < kInstrumentHeaderBytes || b.size() < kInstrumentHeaderBytes)
        return false;
    return std::memcmp(a.data(), b.data(), kInstrumentHeaderBytes) == 0;
}

bool CPelmiraGUIDoc::FindDataFiles(const std::string& path)
{
    // Cleared before the early return below, so a failed call leaves no results of an earlier
    // file.
    m_bRawFile = false;
    m_bProcessedFile = false;
    m_bAveragedFile = false;
    m_strRawFilePath.clear();
    m_strProcessedFilePath.clear();
    m_strDataFilePath = path;

    const fs::path opened(path);
    const std::string fileName = opened.filename().string();
    if (fileName.empty())
        return false;
    const size_t dot = fileName.rfind('.');
    const std::string stem = dot == std::string::npos ? fileName : fileName.substr(0, dot);
    const std::string prefix = stem + ".";
    const fs::path folder = opened.parent_path();

    // The folder's files named stem + "." + anything, compared literally, in name order.
    std::vector<std::string> names;
    std::error_code ec;
    // An error ends the scan quietly, and the names gathered so far are still used.
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0)
            names.push_back(name);
    }
    // Directory order is unspecified; since a later name can replace an earlier one below, sorting
    // makes the choice repeatable.
    std::sort(names.begin(), names.end());

    std::string raw, processed;
    bool openedRaw = false, openedProcessed = false;
    for (const std::string& name : names) {
        const fs::path match = folder / name;
        if (!IsNonEmptyFile(match))
            continue;
        const bool isOpened = NameSameFile(match, opened);
        if (IsRawDataFile(name)) {
            // The last match in name order wins unless the opened file is among them, which then
            // stays. With a.ktp, a.skq and a.zmp present, opening a.ktp keeps a.ktp, while opening
            // a.skb picks a.zmp.
            if (!openedRaw)
                raw = match.string();
            openedRaw = openedRaw || isOpened;
        } else if (IsProcessedDataFile(name)) {
            if (!openedProcessed)
                processed = match.string();
            openedProcessed = openedProcessed || isOpened;
        }
        // Tested apart from the chain above, so a processed file can be averaged as well.
        if (IsAveragedDataFile(name))
            m_bAveragedFile = true;
    }
    m_bRawFile = !raw.empty();
    m_bProcessedFile = !processed.empty();

    if (m_bRawFile && m_bProcessedFile && !SameInstrumentHeader(raw, processed)) {
        // Files from different instrument setups are not paired. The opened file's kind is kept:
        // opening a.skq drops a.skb, and any path without a raw extension drops the raw file.
        if (IsRawDataFile(path)) {
            m_bProcessedFile = false;
            processed.clear();
        } else {
            m_bRawFile = false;
            raw.clear();
        }
    }
    m_strRawFilePath = raw;
    m_strProcessedFilePath = processed;
    // Without a processed file the path still names the .skb beside the raw one, so
    // m_bProcessedFile, not a non-empty path, tells whether one was accepted.
    if (m_bRawFile && !m_bProcessedFile)
        m_strProcessedFilePath = fs::path(raw).replace_extension(".skb").string();
    return m_bRawFile || m_bProcessedFile;
}
