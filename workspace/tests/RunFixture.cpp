#include "RunFixture.h"

#include "QlDataBuffer.h"
#include "RecordFrame.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace testsupport {

TempFolder::TempFolder() : m_path(UniqueTempPath(".d")) { std::filesystem::create_directories(m_path); }

TempFolder::~TempFolder()
{
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::vector<std::string> TempFolder::Entries() const
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(m_path))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

Bytes ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::pair<int, int>> ScanRecords(std::span<const uint8_t> file)
{
    std::vector<std::pair<int, int>> out;
    CQlDataBuffer scanner(file.data(), file.size());
    for (const BYTE* r = scanner.FindFirstRecord(CQlDataBuffer::ANY_RECORD_ID); r; r = scanner.FindNextRecord())
        out.emplace_back(r[1], GetRecordSize(r));
    return out;
}

} // namespace testsupport
