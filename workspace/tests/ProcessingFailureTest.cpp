// Processing runs that fail: an output folder that cannot take the file, a raw file that cannot
// be mapped, a write that fails midway. Each leaves no temporary file, an earlier processed
// file byte for byte, the processed-file flag as it was, and one notice naming the path.
#include "workspace/PelmiraGUIDoc.h"

#include "platform/AtomicFile.h"
#include "testsupport/core/NoBlock.h"
#include "workspace/tests/RunFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>

namespace {

using namespace testsupport;

SYSTEMTIME At(int minutes) { return AddSeconds(MakeTime(2024, 5, 6, 10, 0, 0), minutes * 60); }

// A raw profiler file whose processed file grows well past the writer's buffer: 200 profiles of
// 3 x 20 cells, 212 + 596 bytes each with their quality records.
Bytes LargeRawFile()
{
    DataFileBuilder b(ProfilerSetup(Kind::Profiler, 3, 20));
    for (int k = 0; k < 200; ++k)
        b.Add(Profile(0x21, At(k), 3, 20));
    return b.Data();
}

const Bytes kEarlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r', ' ', 's', 'k', 'b'};

bool Mentions(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

TEST(ProcessingFailure, OutputFolderThatCannotTakeTheFile)
{
    TempFolder folder;
    RecordingNotices notices;
    auto doc = DocumentFor(LargeRawFile(), folder, At(0), At(300), notices);
    // A folder that does not exist, and a "folder" that is a regular file.
    WriteFileBytes(folder / "plain", kEarlier);
    const std::string targets[] = {(folder / "missing" / "deploy.skb").string(),
                                   (folder / "plain" / "deploy.skb").string()};
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        notices.texts.clear();
        doc->m_strProcessedFilePath = target;
        EXPECT_FALSE(doc->ProcessDataFile());
        ASSERT_EQ(1u, notices.texts.size());
        EXPECT_TRUE(Mentions(notices.texts[0], target)) << notices.texts[0];
        EXPECT_FALSE(doc->m_bProcessedFile);
        EXPECT_EQ((std::vector<std::string>{"deploy.skq", "plain"}), folder.Entries());
        EXPECT_EQ(kEarlier, ReadFileBytes(folder / "plain"));
    }
}

TEST(ProcessingFailure, RawFileThatCannotBeMappedLeavesTheEarlierFile)
{
    TempFolder folder;
    RecordingNotices notices;
    RecordingProgress progress;
    auto doc = DocumentFor(LargeRawFile(), folder, At(0), At(300), notices, progress);
    WriteFileBytes(folder / "deploy.skb", kEarlier);
    WriteFileBytes(folder / "empty.skq", Bytes{});
    std::filesystem::create_directory(folder / "folder.skq");
    ASSERT_TRUE(MakeFifo((folder / "fifo.skq").string()));
    doc->m_bProcessedFile = true;
    // What is wrong is said in the user's words, not as the mapping's own error number. A FIFO
    // that nobody writes to is refused at once.
    const struct {
        std::string raw;
        const char* says;
    } cases[] = {
        {(folder / "gone.skq").string(), "No such file or directory"},
        {(folder / "empty.skq").string(), "the file is empty"},
        {(folder / "folder.skq").string(), "it is a folder, not a data file"},
        {(folder / "fifo.skq").string(), "it is not a regular file"},
    };
    ExpectNoBlock([&] {
        for (const auto& [raw, says] : cases) {
            SCOPED_TRACE(raw);
            notices.texts.clear();
            doc->m_strRawFilePath = raw;
            EXPECT_FALSE(doc->ProcessDataFile());
            ASSERT_EQ(1u, notices.texts.size());
            EXPECT_EQ("Processing stopped: cannot read " + raw + ": " + says, notices.texts[0]);
            EXPECT_TRUE(doc->m_bProcessedFile);
            EXPECT_EQ(kEarlier, ReadFileBytes(folder / "deploy.skb"));
            EXPECT_EQ((std::vector<std::string>{"deploy.skb", "deploy.skq", "empty.skq", "fifo.skq", "folder.skq"}),
                      folder.Entries());
        }
        // Nothing was written, so no progress was shown either.
        EXPECT_TRUE(progress.values.empty());
    });
}

// Cuts the raw file to half at the first progress report, as another program rewriting it
// while it is processed would.
class CuttingProgress final : public IProgressSink {
public:
    explicit CuttingProgress(std::filesystem::path raw) : m_raw(std::move(raw)) {}
    void Progress(int percentage) override
    {
        if (percentage > 0 && !cut) {
            std::filesystem::resize_file(m_raw, std::filesystem::file_size(m_raw) / 2);
            cut = true;
        }
    }
    bool cut = false;

private:
    std::filesystem::path m_raw;
};

TEST(ProcessingFailure, RawFileCutWhileProcessedLeavesTheEarlierFile)
{
    TempFolder folder;
    RecordingNotices notices;
    CuttingProgress progress(folder / "deploy.skq");
    auto doc = DocumentFor(LargeRawFile(), folder, At(0), At(300), notices, progress);
    WriteFileBytes(folder / "deploy.skb", kEarlier);
    doc->m_bProcessedFile = false;
    EXPECT_FALSE(doc->ProcessDataFile());
    EXPECT_TRUE(progress.cut);
    ASSERT_EQ(1u, notices.texts.size());
    EXPECT_TRUE(Mentions(notices.texts[0], doc->m_strRawFilePath)) << notices.texts[0];
    EXPECT_TRUE(Mentions(notices.texts[0], "changed or could not be read")) << notices.texts[0];
    EXPECT_FALSE(doc->m_bProcessedFile);
    EXPECT_EQ(kEarlier, ReadFileBytes(folder / "deploy.skb"));
    EXPECT_EQ((std::vector<std::string>{"deploy.skb", "deploy.skq"}), folder.Entries());
}

// Holds the process's file size limit low and ignores the signal that exceeding it raises, so
// that writes past the limit fail with EFBIG; both are restored at the end of the scope.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit low = m_saved;
        low.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &low) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    bool Ok() const { return m_ok; }

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
    bool m_ok = false;
};

// A raw file of many more records than the run finds ahead of itself: a run stopped early or a
// quarter of the way leaves the finder at work, or waiting for the run to take what it found.
Bytes LongRawFile()
{
    DataFileBuilder b(ProfilerSetup(Kind::Profiler, 1, 1));
    for (int k = 0; k < 200000; ++k)
        b.Add(Profile(0x21, At(k), 1, 1));
    return b.Data();
}

TEST(ProcessingFailure, WriteFailingMidwayLeavesTheEarlierFile)
{
    const struct {
        const char* name;
        Bytes raw;
        SYSTEMTIME stop;
        rlim_t limit; // bytes of the processed file that can be written
    } cases[] = {
        {"200 profiles", LargeRawFile(), At(300), 40000},
        {"200000 profiles, stopped early", LongRawFile(), At(300000), 40000},
        {"200000 profiles, stopped a quarter of the way", LongRawFile(), At(300000), 3000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        RecordingNotices notices;
        RecordingProgress progress;
        auto doc = DocumentFor(c.raw, folder, At(0), c.stop, notices, progress);
        WriteFileBytes(folder / "deploy.skb", kEarlier);
        {
            const FileSizeLimit limit(c.limit);
            ASSERT_TRUE(limit.Ok());
            EXPECT_FALSE(doc->ProcessDataFile());
        }
        ASSERT_EQ(1u, notices.texts.size());
        EXPECT_TRUE(Mentions(notices.texts[0], doc->m_strProcessedFilePath)) << notices.texts[0];
        EXPECT_TRUE(Mentions(notices.texts[0], "File too large")) << notices.texts[0];
        EXPECT_FALSE(doc->m_bProcessedFile);
        EXPECT_EQ(kEarlier, ReadFileBytes(folder / "deploy.skb"));
        EXPECT_EQ((std::vector<std::string>{"deploy.skb", "deploy.skq"}), folder.Entries());
        // The run stopped at the failing write, before the scan reached the end of the file.
        ASSERT_FALSE(progress.values.empty());
        EXPECT_LT(*std::max_element(progress.values.begin(), progress.values.end()), 100);

        // With the limit lifted the same document processes the file.
        notices.texts.clear();
        progress.values.clear();
        EXPECT_TRUE(doc->ProcessDataFile());
        EXPECT_TRUE(notices.texts.empty());
        EXPECT_TRUE(doc->m_bProcessedFile);
        EXPECT_GT(ReadFileBytes(folder / "deploy.skb").size(), 100000u);
        ASSERT_FALSE(progress.values.empty());
        EXPECT_EQ(progress.values.back(), 100);
    }
}

// A span that holds none of the raw file's records (another file's segment, say) would give a
// processed file of the configuration alone: the earlier one stays and the notice says why.
TEST(ProcessingFailure, SpanWithoutRecordsLeavesTheEarlierFile)
{
    const struct {
        const char* name;
        SYSTEMTIME start, stop;
    } cases[] = {
        {"after the records", At(300), At(400)},
        {"before the records", At(-100), At(-1)},
        {"reversed", At(150), At(50)},
        {"unset", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        RecordingNotices notices;
        auto doc = DocumentFor(LargeRawFile(), folder, c.start, c.stop, notices);
        WriteFileBytes(folder / "deploy.skb", kEarlier);
        doc->m_bProcessedFile = true;
        EXPECT_FALSE(doc->ProcessDataFile());
        EXPECT_EQ(std::vector<std::string>{std::string("No data records lie in the selected time segment.\r") +
                                           doc->m_strRawFilePath},
                  notices.texts);
        EXPECT_TRUE(doc->m_bProcessedFile);
        EXPECT_EQ(kEarlier, ReadFileBytes(folder / "deploy.skb"));
        EXPECT_EQ((std::vector<std::string>{"deploy.skb", "deploy.skq"}), folder.Entries());
    }
    // One record inside the span is enough for a processed file.
    TempFolder folder;
    RecordingNotices notices;
    auto doc = DocumentFor(LargeRawFile(), folder, At(199), At(400), notices);
    EXPECT_TRUE(doc->ProcessDataFile());
    EXPECT_TRUE(notices.texts.empty());
    EXPECT_EQ(CPelmiraGUIDoc::kConfigRecordsBytes + 212u + 596u, ReadFileBytes(folder / "deploy.skb").size());
}

// The run reads only a raw file: one whose header does not read, or a processed file under the
// raw file's name (whose wave results the run would drop), is refused with the shell's message
// and nothing is written.
TEST(ProcessingFailure, InputThatIsNotARawFileIsRefusedAndWritesNothing)
{
    TempFolder folder;
    RecordingNotices notices;
    auto doc = DocumentFor(LargeRawFile(), folder, At(0), At(300), notices);
    ASSERT_TRUE(doc->ProcessDataFile());
    WriteFileBytes(folder / "processed.skq", ReadFileBytes(folder / "deploy.skb"));
    Bytes noise(4000);
    uint32_t x = 12345;
    for (uint8_t& b : noise) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 24);
    }
    WriteFileBytes(folder / "noise.skq", noise);
    WriteFileBytes(folder / "deploy.skb", kEarlier);
    const std::vector<std::string> entries = folder.Entries();
    const struct {
        std::string raw;
        const char* says;
    } cases[] = {
        {(folder / "noise.skq").string(), "\rInvalid data file header"},
        {(folder / "processed.skq").string(), "\rInvalid file type."},
    };
    for (const auto& [raw, says] : cases) {
        SCOPED_TRACE(raw);
        notices.texts.clear();
        doc->m_bProcessedFile = false;
        doc->m_strRawFilePath = raw;
        EXPECT_FALSE(doc->ProcessDataFile());
        EXPECT_EQ(std::vector<std::string>{raw + says}, notices.texts);
        EXPECT_FALSE(doc->m_bProcessedFile);
        EXPECT_EQ(kEarlier, ReadFileBytes(folder / "deploy.skb"));
        EXPECT_EQ(entries, folder.Entries());
    }
}

// A kill at any step of the run's file writer leaves the earlier processed file or the new one,
// and once the next write into the folder has run, no temporary file.
TEST(ProcessingFailure, KilledAtAnyStepLeavesTheEarlierOrTheNewFile)
{
    TempFolder folder;
    auto doc = DocumentFor(LargeRawFile(), folder, At(0), At(300));
    ASSERT_TRUE(doc->ProcessDataFile());
    const Bytes processed = ReadFileBytes(folder / "deploy.skb");
    int step = 0;
    for (; step < 20; ++step) {
        SCOPED_TRACE(step);
        WriteFileBytes(folder / "deploy.skb", kEarlier);
        const bool killed = KilledAtWriterStep(step, [&doc] { return doc->ProcessDataFile() != FALSE; });
        const Bytes now = ReadFileBytes(folder / "deploy.skb");
        EXPECT_TRUE(now == kEarlier || now == processed);
        AtomicFile next;
        ASSERT_TRUE(next.Open(folder / "next.txt")) << next.Error();
        next.Discard();
        EXPECT_EQ((std::vector<std::string>{"deploy.skb", "deploy.skq"}), folder.Entries());
        if (!killed)
            break;
    }
    EXPECT_EQ(5, step); // opened, completed, placing, placed and synced
}

} // namespace
