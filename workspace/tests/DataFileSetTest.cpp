// The data file set beside an opened file: kinds by the file's own name, the header
// comparison, and FindDataFiles on temporary folders.
#include "workspace/PelmiraGUIDoc.h"
#include "workspace/tests/RunFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using testsupport::TempFolder;

// No file is created here, so the four predicates must answer from the path text alone. The last
// dot counts only when it lies in the file's own name, after the last slash or backslash.
TEST(DataFileKinds, OwnExtensionAndOwnName)
{
    struct Case {
        const char* path;
        // The kinds overlap: .skq and .zmp are both raw and wave, .ktp and .mrv are raw without
        // wave, and .skb is wave and processed but not raw. Averaged depends on the name, so it
        // combines with either .skq or .skb.
        bool raw, wave, processed, averaged;
    };
    const Case cases[] = {
        {"/d/run.skq", true, true, false, false},
        {"/d/RUN.SKQ", true, true, false, false},
        {"/d/run.ktp", true, false, false, false},
        {"/d/run.mrv", true, false, false, false},
        {"/d/run.zmp", true, true, false, false},
        {"/d/run.skb", false, true, true, false},
        {"/d/run.dvx", false, false, false, false},
        {"/d/run.skq.bak", false, false, false, false},   // not the file's own extension
        {"/d/x.zmp/run.txt", false, false, false, false}, // a folder's dot
        {"C:\\x.skb\\run.txt", false, false, false, false},
        {"C:\\data\\run.skq", true, true, false, false},
        {"/d/run_avgd.skq", true, true, false, true},
        {"/d/run_AVGD_2.skb", false, true, true, true},
        {"/d/run_avgd/run.skq", true, true, false, false}, // averaged folder, plain file
        {"C:\\run_avgd.x\\run.skq", true, true, false, false},
        {"", false, false, false, false},
        {".skq", true, true, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CPelmiraGUIDoc::IsRawDataFile(c.path), c.raw) << c.path;
        EXPECT_EQ(CPelmiraGUIDoc::IsWaveDataFile(c.path), c.wave) << c.path;
        EXPECT_EQ(CPelmiraGUIDoc::IsProcessedDataFile(c.path), c.processed) << c.path;
        EXPECT_EQ(CPelmiraGUIDoc::IsAveragedDataFile(c.path), c.averaged) << c.path;
    }
}

// The 784 bytes of three configuration records; variant n changes byte n.
std::vector<uint8_t> Header(int changedByte = -1, size_t size = 784)
{
    std::vector<uint8_t> b(size);
    // The pattern repeats after 251 bytes, so byte 616 holds 616 - 502 = 114.
    for (size_t i = 0; i < size; ++i)
        b[i] = static_cast<uint8_t>(i % 251);
    // The default -1 leaves the pattern unchanged, and an index past the end is ignored instead of
    // being written out of bounds. Flipping all eight bits guarantees that the chosen byte
    // differs.
    if (changedByte >= 0 && static_cast<size_t>(changedByte) < size)
        b[static_cast<size_t>(changedByte)] ^= 0xFF;
    return b;
}

// The rows sit on both sides of the limit: byte 615 is the last that counts and byte 616 the first
// that does not. Likewise a file of 616 bytes is long enough and one of 615 is not.
TEST(DataFileSet, SameInstrumentHeaderComparesTheFirst616Bytes)
{
    TempFolder folder;
    struct Case {
        const char* label;
        std::vector<uint8_t> second;
        bool same;
    };
    const Case cases[] = {
        {"equal", Header(), true},
        {"byte 0 differs", Header(0), false},
        {"byte 615 differs", Header(615), false},
        {"byte 616 differs", Header(616), true},
        {"byte 783 differs", Header(783), true},
        {"616 bytes long", Header(-1, 616), true},
        {"615 bytes long", Header(-1, 615), false},
        {"empty", {}, false},
    };
    const std::string first = (folder / "a.skq").string();
    testsupport::WriteFileBytes(first, Header());
    // The second file is rewritten for each row while the first keeps the unchanged header. Both
    // argument orders are checked, so a short file must be refused in either position.
    for (const Case& c : cases) {
        const std::string second = (folder / "b.skb").string();
        testsupport::WriteFileBytes(second, c.second);
        EXPECT_EQ(CPelmiraGUIDoc::SameInstrumentHeader(first, second), c.same) << c.label;
        EXPECT_EQ(CPelmiraGUIDoc::SameInstrumentHeader(second, first), c.same) << c.label;
    }
    // Two short files that are equal over all their bytes still count as different.
    testsupport::WriteFileBytes(first, Header(-1, 300));
    testsupport::WriteFileBytes(folder / "b.skb", Header(-1, 300));
    EXPECT_FALSE(CPelmiraGUIDoc::SameInstrumentHeader(first, (folder / "b.skb").string()));
    // A file that does not exist gives false, just like a short one.
    EXPECT_FALSE(CPelmiraGUIDoc::SameInstrumentHeader(first, (folder / "none.skb").string()));
}

// A file to create before the search; empty bytes make a file of size 0.
struct FileSpec {
    const char* name;
    std::vector<uint8_t> bytes;
};

struct SetCase {
    const char* label;
    std::vector<FileSpec> files;
    // This name need not occur in files: the last row opens a file that was not created and still
    // expects the set beside it.
    const char* opened;
    bool found;
    const char* raw;       // name or ""
    // A name here does not mean that the file exists. With run.skq alone the expected path is
    // still run.skb, the name a processed file would get, while processedFlag is false.
    const char* processed; // name or ""
    // The flags tell which kinds are usable. When the headers differ at byte 615, the opened file
    // decides: opening run.skq keeps the raw flag and clears the processed one, and opening
    // run.skb does the reverse and leaves the raw path empty.
    bool rawFlag, processedFlag, averaged;
};

TEST(DataFileSet, FindDataFilesTable)
{
    const std::vector<uint8_t> none;
    const SetCase cases[] = {
        {"raw and processed alike", {{"run.skq", Header()}, {"run.skb", Header(616)}}, "run.skq",
         true, "run.skq", "run.skb", true, true, false},
        {"headers differ at 615, raw opened", {{"run.skq", Header()}, {"run.skb", Header(615)}}, "run.skq",
         true, "run.skq", "run.skb", true, false, false},
        {"headers differ at 615, processed opened", {{"run.skq", Header()}, {"run.skb", Header(615)}},
         "run.skb", true, "", "run.skb", false, true, false},
        {"raw alone", {{"run.skq", Header()}}, "run.skq", true, "run.skq", "run.skb", true, false, false},
        {"size-0 processed ignored", {{"run.skq", Header()}, {"run.skb", none}}, "run.skq",
         true, "run.skq", "run.skb", true, false, false},
        {"averaged name", {{"run_avgd.skq", Header()}}, "run_avgd.skq", true, "run_avgd.skq",
         "run_avgd.skb", true, false, true},
        {"lone point velocimeter file", {{"run.dvx", Header()}}, "run.dvx", false, "", "", false, false, false},
        {"opened from another file of the set", {{"run.dvx", Header()}, {"run.skb", Header()}}, "run.dvx",
         true, "", "run.skb", false, true, false},
        {"backup is no raw file", {{"run.skq.bak", Header()}}, "run.skq.bak", false, "", "", false, false, false},
        {"name with glob characters", {{"a[1].skq", Header()}, {"a1.skb", Header()}}, "a[1].skq",
         true, "a[1].skq", "a[1].skb", true, false, false},
        {"other names not matched", {{"run.skq", Header()}, {"run2.skb", Header()}, {"ru.skb", Header()}},
         "run.skq", true, "run.skq", "run.skb", true, false, false},
        {"name + '.' + anything matches", {{"run.skq", Header()}, {"run.x.skb", Header()}}, "run.skq",
         true, "run.skq", "run.x.skb", true, true, false},
        {"opened raw file wins its kind", {{"run.mrv", Header()}, {"run.skq", Header()}}, "run.mrv",
         true, "run.mrv", "run.skb", true, false, false},
        {"else the last in name order", {{"run.mrv", Header()}, {"run.skq", Header()}, {"run.dvx", Header()}},
         "run.dvx", true, "run.skq", "run.skb", true, false, false},
        {"upper-case extension", {{"RUN.SKQ", Header()}}, "RUN.SKQ", true, "RUN.SKQ", "RUN.skb", true, false, false},
        {"opened file missing, set beside it", {{"run.skq", Header()}}, "run.xyz", true, "run.skq", "run.skb",
         true, false, false},
    };
    for (const SetCase& c : cases) {
        // A new folder for each row keeps the files of earlier rows from being found as
        // neighbours.
        TempFolder folder;
        for (const FileSpec& f : c.files)
            testsupport::WriteFileBytes(folder / f.name, f.bytes);
        CPelmiraGUIDoc doc;
        // Both flags start out true, so a row that expects false passes only if FindDataFiles
        // resets them.
        doc.m_bProcessedFile = true;
        doc.m_bAveragedFile = true;
        const std::string opened = (folder / c.opened).string();
        EXPECT_EQ(doc.FindDataFiles(opened), c.found) << c.label;
        // The opened path is stored even when nothing is found, as in the rows with a lone
        // run.dvx.
        EXPECT_EQ(doc.m_strDataFilePath, opened) << c.label;
        // An expected name becomes a full path, but an empty one must stay empty; joined to the
        // folder it would give the folder's path instead.
        EXPECT_EQ(doc.m_strRawFilePath, *c.raw ? (folder / c.raw).string() : "") << c.label;
        EXPECT_EQ(doc.m_strProcessedFilePath, *c.processed ? (folder / c.processed).string() : "") << c.label;
        EXPECT_EQ(doc.m_bRawFile, c.rawFlag) << c.label;
        EXPECT_EQ(doc.m_bProcessedFile, c.processedFlag) << c.label;
        EXPECT_EQ(doc.m_bAveragedFile, c.averaged) << c.label;
    }
}

TEST(DataFileSet, AveragedFolderAndFolderExtensionsMeanNothing)
{
    TempFolder folder;
    // The folder name carries both the averaged mark and a raw extension, while the files in it
    // carry neither mark nor raw extension.
    std::filesystem::create_directories(folder / "x_avgd.zmp");
    testsupport::WriteFileBytes(folder / "x_avgd.zmp" / "run.txt", Header());
    testsupport::WriteFileBytes(folder / "x_avgd.zmp" / "run.skb", Header());
    CPelmiraGUIDoc doc;
    // The opened run.txt is no data file itself, so success comes from run.skb beside it, found by
    // the shared name before the dot.
    EXPECT_TRUE(doc.FindDataFiles((folder / "x_avgd.zmp" / "run.txt").string()));
    EXPECT_FALSE(doc.m_bRawFile);
    EXPECT_TRUE(doc.m_bProcessedFile);
    EXPECT_FALSE(doc.m_bAveragedFile);
    // A folder named like a raw file beside the opened one is no raw file.
    std::filesystem::create_directories(folder / "x_avgd.zmp" / "run.skq");
    // The directory run.skq matches by name and extension, so a search that looked at names alone
    // would set the raw flag here.
    EXPECT_TRUE(doc.FindDataFiles((folder / "x_avgd.zmp" / "run.skb").string()));
    EXPECT_FALSE(doc.m_bRawFile);
}

TEST(DataFileSet, EmptyPathFindsNothing)
{
    CPelmiraGUIDoc doc;
    EXPECT_FALSE(doc.FindDataFiles(""));
    // No default name is made up from an empty path; the processed path stays empty rather than
    // becoming ".skb".
    EXPECT_EQ(doc.m_strProcessedFilePath, "");
}

} // namespace
