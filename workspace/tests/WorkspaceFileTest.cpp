// The workspace file: the layout of a new workspace, round trips with documents in the
// lists, files laid out as the Windows program writes them, and the refusals.
#include "workspace/PelmiraGUIDoc.h"

#include "testsupport/core/NoBlock.h"
#include "workspace/tests/RunFixture.h"
#include "workspace/tests/WorkspaceFakes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

using testsupport::FakeTemplates;
using testsupport::RecordingNotices;
using testsupport::TempFolder;

// A default archive stores into its own buffer, so tests can compare workspaces as bytes without a
// file.
std::vector<uint8_t> Store(CPelmiraGUIDoc& doc)
{
    CArchive ar;
    doc.Serialize(ar);
    return ar.GetBuffer();
}

// Reads four bytes, lowest first: 6E 00 00 00 is 110 and four FF bytes are -1. The top byte is
// widened to unsigned before the shift, because a value from 0x80 up would not fit a signed int.
// The caller keeps offset + 3 inside the buffer.
int32_t Int32At(const std::vector<uint8_t>& b, size_t offset)
{
    return static_cast<int32_t>(b[offset] | (b[offset + 1] << 8) | (b[offset + 2] << 16) |
                                (uint32_t{b[offset + 3]} << 24));
}

// A document whose five lists are the fake templates, with the application's loading flag.
struct WiredDoc {
    // The document and the fakes hold pointers into this object, to the flag, the registry and the
    // templates, so it must stay where it was built.
    explicit WiredDoc(RecordingNotices& notices) : doc(notices), templates(&loading)
    {
        doc.SetLoadingWorkspaceFlag(&loading);
        doc.SetClassRegistry(&templates.registry);
        // Slot i gets template i, which is why the LIST_ constants can also index templates in the
        // tests.
        for (int i = 0; i < CPelmiraGUIDoc::DOCUMENT_LIST_COUNT; ++i)
            doc.SetDocumentList(static_cast<CPelmiraGUIDoc::DocumentListSlot>(i), &templates[i]);
    }
    bool loading = false;
    CPelmiraGUIDoc doc;
    FakeTemplates templates;
};

// Puts three documents into two lists and leaves the others empty, so one file covers filled and
// empty lists. Other tests rely on these numbers: two raw profiles, one processed wave, three
// documents in all.
void Fill(WiredDoc& w)
{
    w.doc.m_strDataFilePath = "/data/m\xc3\xa9sures/run.skq"; // "mésures", UTF-8
    w.doc.m_strRawFilePath = "C:\\data\\run.skq";
    w.doc.m_strProcessedFilePath = "/data/m\xc3\xa9sures/run.skb";
    w.doc.m_rawFileInfo.m_Path = "C:\\data\\run.skq";
    w.doc.m_profProcParam.m_CompassOffset = 12.5;
    w.doc.m_waveProcParam.m_EndFreq = 0.3;
    w.doc.m_viewSettings.m_PlaybackRate = 250;
    w.templates[CPelmiraGUIDoc::LIST_RAW_PROFILE].Add(7, "profile one");
    w.templates[CPelmiraGUIDoc::LIST_RAW_PROFILE].Add(8, "profile two");
    w.templates[CPelmiraGUIDoc::LIST_PROCESSED_WAVE].Add(-3, "w\xc3\xa4ve");
}

TEST(WorkspaceFile, NewWorkspaceIs425Bytes)
{
    RecordingNotices notices;
    CPelmiraGUIDoc doc(notices); // no templates at all: every list writes count 0
    const std::vector<uint8_t> b = Store(doc);
    // The parts add up as 4 for the version, 3 for the paths, 146 for the two headers, then 96, 92
    // and 64, and 20 for five counts: 425. Later tests that patch a new workspace rely on its
    // lists starting at 405.
    ASSERT_EQ(b.size(), 425u);
    EXPECT_EQ(Int32At(b, 0), 110);
    EXPECT_EQ(b[4], 0); // three empty path strings
    EXPECT_EQ(b[5], 0);
    EXPECT_EQ(b[6], 0);
    // Two 73-byte headers from 7, processing 96 bytes from 153, wave 92 from 249, view
    // settings 64 from 341: their span minutes and samples are 1.
    EXPECT_EQ(Int32At(b, 341 + 8), 1);
    EXPECT_EQ(Int32At(b, 341 + 16), 1);
    for (size_t list = 0; list < 5; ++list)
        EXPECT_EQ(Int32At(b, 405 + 4 * list), 0) << list;
    // A bare Serialize leaves the modified mark set; it is SaveWorkspaceFile that is expected to
    // clear it.
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(notices.texts.empty());
}

TEST(WorkspaceFile, FilledWorkspaceRoundTripsByteForByte)
{
    RecordingNotices notices;
    WiredDoc written(notices);
    Fill(written);
    const std::vector<uint8_t> bytes = Store(written.doc);

    WiredDoc read(notices);
    CArchive in{std::span<const uint8_t>(bytes)};
    read.doc.Serialize(in);
    // Nothing may be left over: reading has to use up exactly what storing produced.
    EXPECT_TRUE(in.AtEnd());
    EXPECT_FALSE(read.loading);
    EXPECT_EQ(read.doc.m_strDataFilePath, "/data/m\xc3\xa9sures/run.skq");
    EXPECT_EQ(read.doc.m_strRawFilePath, "C:\\data\\run.skq");
    EXPECT_DOUBLE_EQ(read.doc.m_profProcParam.m_CompassOffset, 12.5);
    EXPECT_EQ(read.doc.m_viewSettings.m_PlaybackRate, 250);
    auto& profiles = read.templates[CPelmiraGUIDoc::LIST_RAW_PROFILE].m_documents;
    ASSERT_EQ(profiles.size(), 2u);
    EXPECT_EQ(profiles[1]->m_text, "profile two");
    // The flag is clear again by now, so the document's own note is what shows that it was set
    // while the lists were being read.
    EXPECT_TRUE(profiles[0]->m_sawLoadingFlag);
    ASSERT_EQ(read.templates[CPelmiraGUIDoc::LIST_PROCESSED_WAVE].m_documents.size(), 1u);
    EXPECT_EQ(read.templates[CPelmiraGUIDoc::LIST_PROCESSED_WAVE].m_documents[0]->m_number, -3);
    EXPECT_EQ(read.templates.LiveDocuments(), 3u);

    // Storing again also covers values not compared one by one above, such as the processed path
    // and the wave end frequency. A value that is never stored would not show up here.
    EXPECT_EQ(Store(read.doc), bytes);
    EXPECT_TRUE(notices.texts.empty());
}

TEST(WorkspaceFile, ClassNameChoosesTheTemplateWhicheverListHoldsIt)
{
    RecordingNotices notices;
    WiredDoc written(notices);
    // A raw wave document written into the web-page list still opens as a raw wave document.
    written.templates[CPelmiraGUIDoc::LIST_RAW_WAVE].Add(5, "burst");
    // The template moves to the web-page slot and its own slot is emptied, otherwise the document
    // would be written twice.
    written.doc.SetDocumentList(CPelmiraGUIDoc::LIST_HTML_PAGE, &written.templates[CPelmiraGUIDoc::LIST_RAW_WAVE]);
    written.doc.SetDocumentList(CPelmiraGUIDoc::LIST_RAW_WAVE, nullptr);
    const std::vector<uint8_t> bytes = Store(written.doc);
    // The paths are empty, so the lists start at 405 as in a new workspace. A count of 1 there
    // means the web-page list comes first in the file and holds the document.
    ASSERT_EQ(Int32At(bytes, 405), 1);
    WiredDoc read(notices);
    CArchive in{std::span<const uint8_t>(bytes)};
    read.doc.Serialize(in);
    EXPECT_EQ(read.templates[CPelmiraGUIDoc::LIST_RAW_WAVE].m_documents.size(), 1u);
    // One document in all means that the web-page template created none, although its list held
    // the entry.
    EXPECT_EQ(read.templates.LiveDocuments(), 1u);
}

// The file as the Windows program lays it out: narrow Windows-1252 paths.
std::vector<uint8_t> WindowsWorkspace(const std::string& dataPath1252)
{
    CArchive ar;
    ar << int32_t{110};
    // The data path and the raw path are written alike, each as a length byte followed by its
    // characters; the zero byte after the loop is the empty processed path. Building this by hand
    // keeps the input independent of how the document itself writes its paths.
    for (int i = 0; i < 2; ++i) {
        ar << static_cast<BYTE>(dataPath1252.size());
        ar.Write(dataPath1252.data(), dataPath1252.size());
    }
    ar << static_cast<BYTE>(0);
    // The order has to match what Serialize reads: two file headers, profile processing, wave
    // processing, view settings, then the five counts.
    CFileInfo().Serialize(ar);
    CFileInfo().Serialize(ar);
    CProfProcParam().Serialize(ar);
    CWaveProcParam().Serialize(ar);
    CViewSettings().Serialize(ar);
    for (int i = 0; i < 5; ++i)
        ar << int32_t{0};
    return ar.GetBuffer();
}

TEST(WorkspaceFile, WindowsWrittenFileOpensWithUtf8PathsAndFindsItsFileBeside)
{
    TempFolder folder;
    // The byte E9 is the accented letter in Windows-1252; in UTF-8 it is C3 A9, the spelling used
    // for the file created beside the workspace.
    const std::vector<uint8_t> bytes = WindowsWorkspace("C:\\data\\caf\xe9.skq");
    testsupport::WriteFileBytes(folder / "ws.qpw", bytes);
    // The file needs some content, because FindDataFiles refuses an empty one.
    const std::vector<uint8_t> data(800, 0x5A);
    testsupport::WriteFileBytes(folder / "caf\xc3\xa9.skq", data);

    RecordingNotices notices;
    // Serialize alone converts the text and keeps the Windows folder. Pointing the path at the
    // file beside the workspace takes LoadWorkspaceFile, which knows where the workspace lies.
    CPelmiraGUIDoc direct(notices);
    CArchive in{std::span<const uint8_t>(bytes)};
    direct.Serialize(in);
    EXPECT_EQ(direct.m_strDataFilePath, "C:\\data\\caf\xc3\xa9.skq");

    CPelmiraGUIDoc doc(notices);
    ASSERT_TRUE(doc.LoadWorkspaceFile((folder / "ws.qpw").string()));
    EXPECT_EQ(doc.m_strDataFilePath, (folder / "caf\xc3\xa9.skq").string());
    EXPECT_EQ(doc.m_strRawFilePath, doc.m_strDataFilePath);
    EXPECT_EQ(doc.m_strProcessedFilePath, ""); // empty stays empty
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(notices.texts.empty());
    ASSERT_TRUE(doc.FindDataFiles(doc.m_strDataFilePath));
    EXPECT_TRUE(doc.m_bRawFile);
}

TEST(WorkspaceFile, WindowsPathMissingHereAndBesideStaysAsRead)
{
    TempFolder folder;
    testsupport::WriteFileBytes(folder / "ws.qpw", WindowsWorkspace("C:\\data\\gone.skq"));
    RecordingNotices notices;
    CPelmiraGUIDoc doc(notices);
    ASSERT_TRUE(doc.LoadWorkspaceFile((folder / "ws.qpw").string()));
    // With no file of that name in the folder, the path is kept as it was read, so the message can
    // show the name the user knows.
    EXPECT_EQ(doc.m_strDataFilePath, "C:\\data\\gone.skq");
    EXPECT_FALSE(doc.FindDataFiles(doc.m_strDataFilePath));
    EXPECT_NE(CPelmiraGUIDoc::MissingDataFileText(doc.m_strDataFilePath).find("C:\\data\\gone.skq"),
              std::string::npos);
}

TEST(WorkspaceFile, SaveWritesTheFileAndClearsTheModifiedMark)
{
    TempFolder folder;
    RecordingNotices notices;
    WiredDoc w(notices);
    Fill(w);
    w.doc.SetModifiedFlag(true);
    const std::string path = (folder / "ws.qpw").string();
    ASSERT_TRUE(w.doc.SaveWorkspaceFile(path));
    EXPECT_FALSE(w.doc.IsModified());
    // Storing the document once more must give the bytes on disk, so the saved file holds the
    // archive's bytes and nothing else.
    EXPECT_EQ(testsupport::ReadFileBytes(path), Store(w.doc));

    // A folder that does not exist: one message naming the path, the mark kept.
    w.doc.SetModifiedFlag(true);
    const std::string bad = (folder / "missing" / "ws.qpw").string();
    EXPECT_FALSE(w.doc.SaveWorkspaceFile(bad));
    // One message in total also shows that the successful save before it gave none.
    ASSERT_EQ(notices.texts.size(), 1u);
    EXPECT_NE(notices.texts[0].find(bad), std::string::npos);
    EXPECT_TRUE(w.doc.IsModified());
}

// Reads bytes as a workspace file through LoadWorkspaceFile; the refusal must leave no
// document, the workspace as a new one (nothing read is kept, so a Save writes a new
// workspace), the loading flag clear and exactly one message.
void ExpectRefused(const std::vector<uint8_t>& bytes, const std::string& message, const std::string& label)
{
    TempFolder folder;
    const std::string path = (folder / "bad.qpw").string();
    testsupport::WriteFileBytes(path, bytes);
    RecordingNotices notices;
    WiredDoc w(notices);
    w.loading = true; // must come back cleared
    EXPECT_FALSE(w.doc.LoadWorkspaceFile(path)) << label;
    EXPECT_FALSE(w.loading) << label;
    EXPECT_EQ(w.templates.LiveDocuments(), 0u) << label;
    EXPECT_FALSE(w.doc.IsModified()) << label;
    EXPECT_EQ(w.doc.m_strDataFilePath, "") << label;
    // The new workspace used for comparison has its own sink, so it cannot add to the messages
    // counted below.
    RecordingNotices quiet;
    WiredDoc fresh(quiet);
    // Comparing the stored bytes finds any value a partial read left behind, not just the path
    // checked above.
    EXPECT_EQ(Store(w.doc), Store(fresh.doc)) << label;
    ASSERT_EQ(notices.texts.size(), 1u) << label;
    // Searched for and not compared whole, since LoadWorkspaceFile puts the path into the message
    // too.
    EXPECT_NE(notices.texts[0].find(message), std::string::npos) << label << ": " << notices.texts[0];
}

std::vector<uint8_t> FilledBytes()
{
    RecordingNotices notices;
    WiredDoc w(notices);
    Fill(w);
    return Store(w.doc);
}

TEST(WorkspaceFile, WrongVersionIsRefusedWithTheVersionMessage)
{
    std::vector<uint8_t> bytes = FilledBytes();
    // Lowers the first byte of the version from 110 to 109. The rest of the file stays valid, so
    // the version alone causes the refusal.
    bytes[0] = 109;
    ExpectRefused(bytes, "Invalid or incompatible workspace file!", "version 109");
    RecordingNotices notices;
    CPelmiraGUIDoc doc(notices);
    doc.SetModifiedFlag(true);
    CArchive in{std::span<const uint8_t>(bytes)};
    // Read directly, Serialize gives the message itself and then throws. Through LoadWorkspaceFile
    // the same failure must still give one message, as ExpectRefused checks.
    EXPECT_THROW(doc.Serialize(in), CWorkspaceVersionError);
    // The mark was set before the read, so even a refused read has to clear it.
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.m_strDataFilePath, ""); // nothing read after the version
    ASSERT_EQ(notices.texts.size(), 1u);
    EXPECT_EQ(notices.texts[0], "Invalid or incompatible workspace file!");
}

TEST(WorkspaceFile, EveryPrefixOfAValidFileIsRefused)
{
    const std::vector<uint8_t> bytes = FilledBytes();
    // Runs from the empty file to one byte short of the whole; the complete file is left out
    // because it is valid. The cuts therefore fall inside numbers, texts and counts as well as
    // between them.
    for (size_t n = 0; n < bytes.size(); ++n)
        ExpectRefused(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)),
                      CPelmiraGUIDoc::kInvalidWorkspaceText, "prefix " + std::to_string(n));
}

TEST(WorkspaceFile, HugeCountsAndUnknownNamesAreRefused)
{
    RecordingNotices notices;
    CPelmiraGUIDoc empty(notices);
    const std::vector<uint8_t> base = Store(empty);
    struct Case {
        const char* label;
        size_t listOffset;
        std::vector<uint8_t> tail; // replaces the bytes from the list's count on
    };
    // A count of 1, the name length 7, the seven letters of the name, then four zero bytes. Placed
    // at 409 it fills the second list, after the first one's count of 0.
    const std::vector<uint8_t> fooDoc = {1, 0, 0, 0, 7, 'C', 'F', 'o', 'o', 'D', 'o', 'c', 0, 0, 0, 0};
    // The lists of the new workspace start at 405 and take four bytes each, so the last count lies
    // at 405 + 4 * 4 = 421. 0x7FFFFFFF is the largest positive count; in the last list no byte at
    // all follows it.
    const Case cases[] = {
        {"count 0x7FFFFFFF", 405, {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"count 0x7FFFFFFF, last list", 421, {0xFF, 0xFF, 0xFF, 0x7F}},
        {"name CFooDoc", 409, fooDoc},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(base.begin(), base.begin() + static_cast<std::ptrdiff_t>(c.listOffset));
        bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
        ExpectRefused(bytes, CPelmiraGUIDoc::kInvalidWorkspaceText, c.label);
    }
}

// A document whose registry was taken back (given none) knows no class: the documents of the
// file are refused, nothing is created.
TEST(WorkspaceFile, WithoutARegistryTheDocumentClassesAreRefused)
{
    RecordingNotices notices;
    WiredDoc written(notices);
    Fill(written);
    const std::vector<uint8_t> bytes = Store(written.doc);
    WiredDoc read(notices);
    read.doc.SetClassRegistry(nullptr);
    CArchive in{std::span<const uint8_t>(bytes)};
    try {
        read.doc.Serialize(in);
        // Reached only when nothing was thrown; without it a read that succeeds would pass the
        // test.
        ADD_FAILURE() << "read without a registry";
    } catch (const CArchiveException& e) {
        // The cause tells an unknown class apart from other archive errors, such as data that ends
        // too early.
        EXPECT_EQ(e.GetCause(), CArchiveException::badClass);
    }
    EXPECT_EQ(read.templates.LiveDocuments(), 0u);
}

TEST(WorkspaceFile, NegativeCountReadsNoEntries)
{
    RecordingNotices notices;
    CPelmiraGUIDoc empty(notices);
    std::vector<uint8_t> bytes = Store(empty);
    // Four FF bytes make the first list's count -1, which is taken as an empty list. The other
    // four counts stay 0 and are still read, so the archive ends exactly at its end.
    bytes[405] = 0xFF; bytes[406] = 0xFF; bytes[407] = 0xFF; bytes[408] = 0xFF; // -1
    WiredDoc w(notices);
    CArchive in{std::span<const uint8_t>(bytes)};
    w.doc.Serialize(in);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(w.templates.LiveDocuments(), 0u);
}

TEST(WorkspaceFile, FailedReadClosesTheDocumentsItCreated)
{
    RecordingNotices notices;
    WiredDoc written(notices);
    Fill(written);
    std::vector<uint8_t> bytes = Store(written.doc);
    // Cut inside the last list, after the two profile documents were read.
    bytes.resize(bytes.size() - 3);
    WiredDoc read(notices);
    CArchive in{std::span<const uint8_t>(bytes)};
    EXPECT_THROW(read.doc.Serialize(in), CArchiveException);
    // m_created still counts both documents after they were discarded. It shows that the read got
    // as far as creating them, so the zero below comes from closing them and not from an early
    // failure.
    EXPECT_EQ(read.templates[CPelmiraGUIDoc::LIST_RAW_PROFILE].m_created, 2);
    EXPECT_EQ(read.templates.LiveDocuments(), 0u);
    EXPECT_FALSE(read.loading);
}

TEST(ClassRegistry, UnknownNameThrowsWithNameAndOffset)
{
    CClassRegistry registry;
    try {
        registry.Require("CFooDoc", 409);
        FAIL();
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.GetCause(), CArchiveException::badClass);
        // The offset is the one passed in by the caller; the registry only carries it into the
        // exception.
        EXPECT_EQ(e.GetOffset(), 409u);
        EXPECT_NE(std::string(e.what()).find("CFooDoc"), std::string::npos);
    }
    bool flag = false;
    testsupport::FakeTemplate t("CContTSDoc", &flag);
    registry.Register("CContTSDoc", &t);
    EXPECT_EQ(&registry.Require("CContTSDoc", 0), &t);
    // Registering null takes the name out again. Find then answers with null, where Require throws
    // for a name it does not know.
    registry.Register("CContTSDoc", nullptr);
    EXPECT_EQ(registry.Find("CContTSDoc"), nullptr);
}

} // namespace

namespace {

// The data file a workspace names, and what the notice says is wrong with it.
TEST(WorkspaceFile, TheDataFileNoticeSaysWhatIsWrongWithTheFile)
{
    TempFolder folder;
    testsupport::WriteFileBytes(folder / "empty.skq", std::vector<uint8_t>{});
    testsupport::WriteFileBytes(folder / "notes.txt", std::vector<uint8_t>{'h', 'i'});
    // A folder with a data file's name: the extension alone must not make it pass as a file.
    std::filesystem::create_directories(folder / "run.skq");
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"gone.skq", "The data file of this workspace cannot be found:\n"},
        {"empty.skq", "The data file of this workspace exists but is empty:\n"},
        {"notes.txt", "The data file of this workspace is not a data file:\n"},
        {"run.skq", "The data file of this workspace is not a file:\n"},
    };
    for (const Case& c : cases) {
        const std::string path = (folder / c.name).string();
        // Built without a sink: FindDataFiles reports through its result, and the text comes from
        // a separate call that needs only the path.
        CPelmiraGUIDoc doc;
        EXPECT_FALSE(doc.FindDataFiles(path)) << c.name;
        EXPECT_EQ(CPelmiraGUIDoc::DataFileProblemText(path), c.text + path) << c.name;
    }
}

// A workspace file that is not there gets the program's message for a missing file, whichever
// way the path fails to name one.
TEST(WorkspaceFile, AMissingFileIsNamedAsNotFound)
{
    TempFolder folder;
    // The link's target is never created, so the entry exists but leads nowhere. The other two
    // paths name an absent file and a file in an absent folder.
    std::filesystem::create_symlink(folder / "gone.qpw", folder / "link.qpw");
    const std::string paths[] = {(folder / "never.qpw").string(), (folder / "no" / "where.qpw").string(),
                                 (folder / "link.qpw").string()};
    for (const std::string& path : paths) {
        RecordingNotices notices;
        WiredDoc w(notices);
        w.loading = true;
        EXPECT_FALSE(w.doc.LoadWorkspaceFile(path)) << path;
        // Comparing the whole list checks the exact text and also that there is just one message.
        EXPECT_EQ(notices.texts, std::vector<std::string>{path + "\rFile not found."});
        EXPECT_FALSE(w.loading) << path;
        EXPECT_EQ(w.templates.LiveDocuments(), 0u) << path;
        EXPECT_EQ(w.doc.m_strDataFilePath, "") << path;
    }
}

// A FIFO that nobody writes to, chosen as the workspace, is refused at once as what it is.
TEST(WorkspaceFile, AFifoIsRefusedWithoutBlocking)
{
    TempFolder folder;
    const std::string path = (folder / "fifo.qpw").string();
    ASSERT_TRUE(testsupport::MakeFifo(path));
    // Opening a FIFO for reading normally waits for a writer, so a load that simply opened the
    // path would hang. The document is built inside the guarded function, which keeps the whole
    // load under the check.
    testsupport::ExpectNoBlock([&path] {
        RecordingNotices notices;
        WiredDoc w(notices);
        EXPECT_FALSE(w.doc.LoadWorkspaceFile(path));
        ASSERT_EQ(notices.texts.size(), 1u);
        EXPECT_NE(notices.texts[0].find("cannot read " + path + ": it is not a regular file"), std::string::npos)
            << notices.texts[0];
        EXPECT_EQ(w.templates.LiveDocuments(), 0u);
    });
}

// A damaged workspace, wherever it fails: its path and the refusal the user knows, without the
// reader's own words.
TEST(WorkspaceFile, ADamagedWorkspaceGivesItsPathAndTheRefusal)
{
    const std::vector<uint8_t> bytes = FilledBytes();
    // The cuts leave an empty file, part of the version, the version alone, two longer pieces, and
    // all but the last byte.
    for (const size_t keep : {size_t{0}, size_t{3}, size_t{4}, size_t{66}, size_t{100}, bytes.size() - 1}) {
        TempFolder folder;
        const std::string path = (folder / "bad.qpw").string();
        testsupport::WriteFileBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(keep)));
        RecordingNotices notices;
        // This document has no templates, so a long piece may fail on a document class and not on
        // the end of the data. The user gets the same text either way.
        CPelmiraGUIDoc doc(notices);
        EXPECT_FALSE(doc.LoadWorkspaceFile(path)) << keep;
        EXPECT_EQ(notices.texts, std::vector<std::string>{path + "\nInvalid or incompatible workspace file!"}) << keep;
    }
}

} // namespace
