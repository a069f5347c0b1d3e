/*
 * Pins down the byte format of CArchive and the way it fails. A default-built archive stores
 * through << and hands its bytes out with GetBuffer, while one built over a span of bytes loads
 * through >> from the front. Where golden bytes are checked in both directions, the reader is fed
 * the hand-written bytes and not the writer's output, so a mistake shared by both sides still
 * shows. Damaged or misused archives must throw CArchiveException, and the tests check what the
 * failed call left behind. The file tests work in a folder made anew for each of them.
 */
#include "platform/Archive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Bytes = std::vector<uint8_t>;

// Takes the first part by value, so the prefix of a test case is copied and stays as it was.
Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Writes each UTF-16 unit low byte first: U+20AC becomes AC 20. Surrogates need no special care,
// since a character above U+FFFF is already two units in the string.
Bytes Utf16Le(const std::u16string& s)
{
    Bytes out;
    for (char16_t c : s) {
        out.push_back(static_cast<uint8_t>(c & 0xFF));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    return out;
}

// Besides the text, this checks that the prefix and payload used up the input exactly. The check
// is an EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
std::string LoadString(const Bytes& bytes)
{
    CArchive ar{std::span<const uint8_t>(bytes)};
    std::string s;
    ar >> s;
    EXPECT_TRUE(ar.AtEnd());
    return s;
}

Bytes StoreString(const std::string& s)
{
    CArchive ar;
    ar << s;
    return ar.GetBuffer();
}

// The prefix is the part of the format that varies with the length; each case is checked
// byte for byte and read back.
TEST(ArchiveString, NarrowLengthPrefixes)
{
    // Lengths up to 254 take one byte. FF announces a 16-bit length, and FF FF FF a 32-bit one,
    // low byte first. 0xFFFE already moves to 32 bits although it would fit in 16: written as FF
    // FE FF it would be the same bytes as the marker of a wide string.
    struct Case {
        size_t length;
        Bytes prefix;
    };
    const Case cases[] = {
        {0, {0x00}},
        {1, {0x01}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {0xFFFD, {0xFF, 0xFD, 0xFF}},
        {0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {0x12345, {0xFF, 0xFF, 0xFF, 0x45, 0x23, 0x01, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        std::string text(c.length, 'x');
        // A repeating alphabet instead of one letter makes a dropped or shifted byte visible in
        // the comparison.
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char>('a' + i % 26);
        const Bytes expected = Concat(c.prefix, Bytes(text.begin(), text.end()));
        EXPECT_EQ(StoreString(text), expected);
        EXPECT_EQ(LoadString(expected), text);
    }
}

TEST(ArchiveString, WideLengthPrefixes)
{
    // A non-ASCII character makes the text wide; the length counts UTF-16 units.
    struct Case {
        size_t length;
        Bytes prefix;
    };
    // FF FE FF marks the text as wide, and the length after it follows the narrow scheme from its
    // first byte: 255 units give FF FF 00 after the marker. There is no case of length 0, because
    // the loop below sets the first unit.
    const Case cases[] = {
        {1, {0xFF, 0xFE, 0xFF, 0x01}},
        {254, {0xFF, 0xFE, 0xFF, 0xFE}},
        {255, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00}},
        {0xFFFE, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {0x10001, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x01, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        std::u16string wide(c.length, u'a');
        wide[0] = u'\u00E9';
        // The accented letter is two bytes in UTF-8 but one UTF-16 unit, so the text has one byte
        // more than the length in the prefix. With length 254 it is 255 bytes long, yet the count
        // stored is FE; counting UTF-8 bytes would fail here.
        std::string utf8 = "\xC3\xA9" + std::string(c.length - 1, 'a');
        const Bytes expected = Concat(c.prefix, Utf16Le(wide));
        EXPECT_EQ(StoreString(utf8), expected);
        EXPECT_EQ(LoadString(expected), utf8);
    }
}

TEST(ArchiveString, NonAsciiTextGoldenBytes)
{
    // "Température" is written wide; U+1F600 as a surrogate pair.
    EXPECT_EQ(StoreString("Temp\xC3\xA9rature"),
              Concat({0xFF, 0xFE, 0xFF, 0x0B}, Utf16Le(u"Temp\u00E9rature")));
    // U+1F600 less 0x10000 is 0xF600; its upper ten bits give D83D and its lower ten DE00, stored
    // as 3D D8 00 DE. The prefix says 2, for two units and not one character.
    EXPECT_EQ(StoreString("\xF0\x9F\x98\x80"), (Bytes{0xFF, 0xFE, 0xFF, 0x02, 0x3D, 0xD8, 0x00, 0xDE}));
    // Plain ASCII stays narrow, embedded zero bytes included.
    EXPECT_EQ(StoreString(std::string("a\0b", 3)), (Bytes{0x03, 'a', 0x00, 'b'}));
    // Invalid UTF-8 (a lone continuation byte, a truncated sequence) becomes U+FFFD.
    EXPECT_EQ(StoreString("a\x80"), (Bytes{0xFF, 0xFE, 0xFF, 0x02, 'a', 0x00, 0xFD, 0xFF}));
    EXPECT_EQ(StoreString("\xC3"), (Bytes{0xFF, 0xFE, 0xFF, 0x01, 0xFD, 0xFF}));
}

// Narrow bytes are read as Windows-1252: 0x80 becomes U+20AC and 0x8A becomes U+0160, while 0x81,
// which has no character there, becomes U+0081. A lone surrogate turns into U+FFFD without
// swallowing the unit after it, so the x behind the high surrogate survives. Since non-ASCII text
// is stored wide, the narrow cases among these do not come back as the same bytes when stored
// again.
TEST(ArchiveString, ReadsWindowsTextAsUtf8)
{
    struct Case {
        const char* name;
        Bytes bytes;
        std::string utf8;
    };
    const Case cases[] = {
        {"narrow e acute", {0x04, 'c', 'a', 'f', 0xE9}, "caf\xC3\xA9"},
        {"narrow 0x80..0x9F", {0x04, 0x80, 0x8A, 0x81, 0x9F}, "\xE2\x82\xAC\xC5\xA0\xC2\x81\xC5\xB8"},
        {"narrow 0xFF", {0x01, 0xFF}, "\xC3\xBF"},
        {"wide", Concat({0xFF, 0xFE, 0xFF, 0x03}, Utf16Le(u"\u00B0C\u20AC")), "\xC2\xB0" "C\xE2\x82\xAC"},
        {"wide surrogate pair", {0xFF, 0xFE, 0xFF, 0x02, 0x3D, 0xD8, 0x00, 0xDE}, "\xF0\x9F\x98\x80"},
        {"wide lone high surrogate", {0xFF, 0xFE, 0xFF, 0x02, 0x3D, 0xD8, 'x', 0x00}, "\xEF\xBF\xBDx"},
        {"wide lone low surrogate", {0xFF, 0xFE, 0xFF, 0x01, 0x00, 0xDE}, "\xEF\xBF\xBD"},
        {"wide empty", {0xFF, 0xFE, 0xFF, 0x00}, ""},
        {"wide ASCII", Concat({0xFF, 0xFE, 0xFF, 0x02}, Utf16Le(u"ok")), "ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoadString(c.bytes), c.utf8);
    }
}

TEST(ArchiveString, SequenceKeepsPositions)
{
    // The four strings take 4, 303, 26 and 1 bytes, one for each of three prefix forms plus an
    // empty string. A reader that takes a wrong number of bytes for one of them garbles those that
    // follow or misses the end.
    CArchive out;
    out << std::string("one") << std::string(300, 'z') << "Temp\xC3\xA9rature" << std::string();
    CArchive in{std::span<const uint8_t>(out.GetBuffer())};
    std::string a, b, c, d;
    in >> a >> b >> c >> d;
    EXPECT_EQ(a, "one");
    EXPECT_EQ(b, std::string(300, 'z'));
    EXPECT_EQ(c, "Temp\xC3\xA9rature");
    EXPECT_EQ(d, "");
    EXPECT_TRUE(in.AtEnd());
}

TEST(ArchiveString, DamagedInputIsRefused)
{
    struct Case {
        const char* name;
        Bytes bytes;
        CArchiveException::Cause cause;
        // For endOfFile this is where the field that was cut begins; for badLength it is where the
        // whole string begins, at its prefix.
        size_t offset;
    };
    // A 32-bit length cut short is reported at 3, after FF and FF FF, and a 64-bit one at 7, after
    // four more bytes. Wide lengths are compared in bytes: 2 units need 4, so 3 left are refused.
    // The length of all ones would wrap around if it were added to a position or doubled, so it
    // also guards the way the bounds check is calculated.
    const Case cases[] = {
        {"empty", {}, CArchiveException::endOfFile, 0},
        {"text cut", {0x05, 'a', 'b'}, CArchiveException::badLength, 0},
        {"16-bit length cut", {0xFF, 0x10}, CArchiveException::endOfFile, 1},
        {"16-bit length beyond end", {0xFF, 0x00, 0x01, 'a'}, CArchiveException::badLength, 0},
        {"32-bit length cut", {0xFF, 0xFF, 0xFF, 0x00, 0x00}, CArchiveException::endOfFile, 3},
        {"32-bit length beyond end", {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x70, 'a'}, CArchiveException::badLength, 0},
        {"64-bit length cut", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, CArchiveException::endOfFile, 7},
        {"64-bit length huge",
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         CArchiveException::badLength, 0},
        {"wide marker only", {0xFF, 0xFE, 0xFF}, CArchiveException::endOfFile, 3},
        {"wide odd byte count", {0xFF, 0xFE, 0xFF, 0x02, 'a', 0x00, 'b'}, CArchiveException::badLength, 0},
        {"wide 16-bit length beyond end", {0xFF, 0xFE, 0xFF, 0xFF, 0x00, 0x80, 'a', 0x00}, CArchiveException::badLength, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CArchive ar{std::span<const uint8_t>(c.bytes)};
        std::string s = "unchanged";
        try {
            ar >> s;
            // Not FAIL, which would leave the test: the remaining cases still run, and so does the
            // check of the string below.
            ADD_FAILURE() << "no exception";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.GetCause(), c.cause);
            EXPECT_EQ(e.GetOffset(), c.offset);
            EXPECT_NE(std::string(e.what()).find("offset " + std::to_string(c.offset)), std::string::npos) << e.what();
        }
        // A refused read must not touch the caller's string, not even with the part of the text
        // that was there.
        EXPECT_EQ(s, "unchanged");
    }
}

TEST(ArchiveString, ErrorsNameWhatWasRead)
{
    const Bytes bytes = {0x09, 'a'};
    CArchive ar{std::span<const uint8_t>(bytes)};
    std::string s;
    try {
        ar >> s;
        FAIL();
    } catch (const CArchiveException& e) {
        // The prefix is already consumed when the bytes left are counted, hence 1 and not 2, but
        // the offset still names the start of the string.
        EXPECT_STREQ(e.what(), "archive: narrow string length 9 exceeds the 1 bytes left (at byte offset 0)");
    }
    const Bytes scalar = {0x01, 0x02, 0x03};
    CArchive ar2{std::span<const uint8_t>(scalar)};
    int32_t v = 0;
    try {
        ar2 >> v;
        FAIL();
    } catch (const CArchiveException& e) {
        EXPECT_STREQ(e.what(), "archive: truncated while reading int32: 4 bytes needed, 3 left (at byte offset 0)");
    }
}

// ---- scalars ----------------------------------------------------------------------------

TEST(ArchiveScalar, GoldenBytesAndRoundTrip)
{
    CArchive out;
    // The braces fix the type of each value, and the type alone decides how many bytes are
    // written: -2 takes two bytes as int16_t and four as int32_t, and BOOL takes four where bool
    // takes one. No type tags are stored.
    out << BYTE{0xAB} << 'c' << true << false << WORD{0x1234} << int16_t{-2} << int32_t{-2} << BOOL{TRUE}
        << uint32_t{0xDEADBEEF} << int64_t{-3} << uint64_t{0x0102030405060708} << 1.5f << 1.0
        << std::numeric_limits<double>::lowest();
    const Bytes expected = {
        0xAB, 'c', 0x01, 0x00,                          // BYTE, char, bool, bool
        0x34, 0x12, 0xFE, 0xFF,                          // WORD, int16
        0xFE, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, // int32, BOOL
        0xEF, 0xBE, 0xAD, 0xDE,                          // uint32
        0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, // int64
        0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, // uint64
        0x00, 0x00, 0xC0, 0x3F,                          // float 1.5
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F, // double 1.0
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xEF, 0xFF, // lowest double
    };
    ASSERT_EQ(out.GetBuffer(), expected);

    CArchive in{std::span<const uint8_t>(expected)};
    // With no tags in the data, these types must match the stored sequence in order and width; a
    // wrong one shifts what is read after it.
    BYTE b;
    char ch;
    bool t, f;
    WORD w;
    int16_t i16;
    int32_t i32;
    BOOL flag;
    uint32_t u32;
    int64_t i64;
    uint64_t u64;
    float fl;
    double d, lowest;
    in >> b >> ch >> t >> f >> w >> i16 >> i32 >> flag >> u32 >> i64 >> u64 >> fl >> d >> lowest;
    EXPECT_EQ(b, 0xAB);
    EXPECT_EQ(ch, 'c');
    EXPECT_TRUE(t);
    EXPECT_FALSE(f);
    EXPECT_EQ(w, 0x1234);
    EXPECT_EQ(i16, -2);
    EXPECT_EQ(i32, -2);
    EXPECT_EQ(flag, TRUE);
    EXPECT_EQ(u32, 0xDEADBEEF);
    EXPECT_EQ(i64, -3);
    EXPECT_EQ(u64, 0x0102030405060708u);
    EXPECT_EQ(fl, 1.5f);
    EXPECT_EQ(d, 1.0);
    EXPECT_EQ(lowest, std::numeric_limits<double>::lowest());
    EXPECT_TRUE(in.AtEnd());
    EXPECT_THROW(in >> b, CArchiveException);
}

TEST(ArchiveScalar, NonzeroByteReadsAsTrue)
{
    // A byte of 2 copied straight into a bool would not be a valid bool value, so the reader has
    // to convert it.
    const Bytes bytes = {0x02};
    CArchive in{std::span<const uint8_t>(bytes)};
    bool v = false;
    in >> v;
    EXPECT_TRUE(v);
}

TEST(ArchiveScalar, TruncatedScalarLeavesPosition)
{
    // Five bytes are too few for a double but enough for an int32_t. The failed read must consume
    // nothing: the int32_t then takes 01 02 03 04, low byte first, and leaves one byte.
    const Bytes bytes = {0x01, 0x02, 0x03, 0x04, 0x05};
    CArchive in{std::span<const uint8_t>(bytes)};
    double d = 7.0;
    EXPECT_THROW(in >> d, CArchiveException);
    EXPECT_EQ(d, 7.0);
    EXPECT_EQ(in.GetPosition(), 0u);
    int32_t v = 0;
    in >> v;
    EXPECT_EQ(v, 0x04030201);
    EXPECT_EQ(in.BytesLeft(), 1u);
}

// The direction is fixed by how the archive was built. Storing into a loading one gives readOnly,
// loading from a storing one gives writeOnly, and strings and counts are refused just as scalars
// are.
TEST(ArchiveMode, StoreIntoLoadingAndLoadFromStoringAreRefused)
{
    const Bytes bytes = {0x00, 0x00, 0x00, 0x00};
    CArchive in{std::span<const uint8_t>(bytes)};
    EXPECT_TRUE(in.IsLoading());
    EXPECT_FALSE(in.IsStoring());
    try {
        in << int32_t{1};
        FAIL();
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.GetCause(), CArchiveException::readOnly);
    }
    EXPECT_THROW(in << std::string("x"), CArchiveException);
    EXPECT_THROW(in.WriteCount(1), CArchiveException);

    CArchive out;
    EXPECT_TRUE(out.IsStoring());
    int32_t v;
    try {
        out >> v;
        FAIL();
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.GetCause(), CArchiveException::writeOnly);
    }
    std::string s;
    EXPECT_THROW(out >> s, CArchiveException);
    EXPECT_THROW(out.ReadCount(), CArchiveException);
    // The refused reads must not have added anything to the storing archive.
    EXPECT_TRUE(out.GetBuffer().empty());
}

// ---- counts -----------------------------------------------------------------------------

TEST(ArchiveCount, GoldenBytesAndRoundTrip)
{
    // Counts start at 16 bits, with FF FF leading to 32 bits and FF FF FF FF after it to 64.
    // Unlike a string length, 0xFFFE stays in the short form, as counts have no wide marker to be
    // confused with.
    struct Case {
        uint64_t count;
        Bytes bytes;
    };
    const Case cases[] = {
        {0, {0x00, 0x00}},
        {0xFFFE, {0xFE, 0xFF}},
        {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {0x12345678, {0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12}},
        {0x100000000, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        CArchive out;
        out.WriteCount(c.count);
        EXPECT_EQ(out.GetBuffer(), c.bytes);
        // Followed by enough payload for the check against the bytes left, when it is small.
        if (c.count <= 0x10000) {
            // One zero byte per item satisfies the default minimum item size. The two largest
            // counts are only written, since 0x12345678 items would need about 305 million bytes
            // here.
            Bytes withItems = Concat(c.bytes, Bytes(static_cast<size_t>(c.count), 0));
            CArchive in{std::span<const uint8_t>(withItems)};
            EXPECT_EQ(in.ReadCount(), c.count);
        }
    }
}

// The count times the smallest item size must fit into the bytes after the count: 2 items of 2
// bytes need 4, so 3 left are refused. A minimum of 0 is treated as 1, otherwise it would let any
// count through. An accepted count is therefore no larger than the number of bytes left.
TEST(ArchiveCount, CountsBeyondTheBytesLeftAreRefused)
{
    struct Case {
        const char* name;
        Bytes bytes;
        size_t minItemBytes;
        bool ok;
    };
    const Case cases[] = {
        {"3 items of 1 byte, 3 left", {0x03, 0x00, 1, 2, 3}, 1, true},
        {"4 items of 1 byte, 3 left", {0x04, 0x00, 1, 2, 3}, 1, false},
        {"2 items of 2 bytes, 3 left", {0x02, 0x00, 1, 2, 3}, 2, false},
        {"0 as minimum counts as 1", {0x04, 0x00, 1, 2, 3}, 0, false},
        {"32-bit count huge", {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x10}, 1, false},
        {"64-bit count huge",
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 1, false},
        {"32-bit count cut", {0xFF, 0xFF, 0x01}, 1, false},
        {"16-bit count cut", {0x01}, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CArchive in{std::span<const uint8_t>(c.bytes)};
        if (c.ok)
            EXPECT_NO_THROW(in.ReadCount(c.minItemBytes));
        else
            EXPECT_THROW(in.ReadCount(c.minItemBytes), CArchiveException);
    }
}

// ---- files ------------------------------------------------------------------------------

class ArchiveFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and test name keep test runs going on at the same time apart. Removing
        // the folder first clears what an earlier run that was killed may have left under the same
        // name.
        m_dir = std::filesystem::temp_directory_path() /
                ("archive-test-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::filesystem::path m_dir;
};

TEST_F(ArchiveFile, SaveReplacesAndLoadReadsBack)
{
    const auto path = m_dir / "work.qpw";
    {
        // The old file has 33 bytes and the new one 20: a prefix byte, 15 characters and 4 for the
        // number. Had the save written over the old bytes without shortening the file, 13 would
        // remain and the AtEnd check would fail. The block closes the stream, so these bytes are
        // on file before the save.
        std::ofstream old(path, std::ios::binary);
        old << "previous contents that are longer";
    }
    CArchive out;
    out << std::string("C:\\data\\run.skb") << int32_t{42};
    out.SaveToFile(path);
    // Only the target is left in the folder: no temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir), std::filesystem::directory_iterator()), 1);

    CArchive loaded = CArchive::LoadFromFile(path);
    CArchive in = std::move(loaded); // the moved archive keeps the file's bytes
    EXPECT_TRUE(in.IsLoading());
    std::string s;
    int32_t v = 0;
    in >> s >> v;
    EXPECT_EQ(s, "C:\\data\\run.skb");
    EXPECT_EQ(v, 42);
    EXPECT_TRUE(in.AtEnd());
}

TEST_F(ArchiveFile, FileErrorsNameThePath)
{
    const auto missing = m_dir / "missing.qpw";
    try {
        CArchive::LoadFromFile(missing);
        FAIL();
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.GetCause(), CArchiveException::fileError);
        EXPECT_NE(std::string(e.what()).find(missing.string()), std::string::npos) << e.what();
    }
    // A folder exists and can be named, but it must be refused like a missing file.
    EXPECT_THROW(CArchive::LoadFromFile(m_dir), CArchiveException);

    CArchive out;
    out << int32_t{1};
    const auto noFolder = m_dir / "no" / "such" / "work.qpw";
    try {
        // Saving does not create missing parent folders; it reports the full target path instead.
        out.SaveToFile(noFolder);
        FAIL();
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.GetCause(), CArchiveException::fileError);
        EXPECT_NE(std::string(e.what()).find(noFolder.string()), std::string::npos) << e.what();
    }

    const Bytes bytes = {0};
    CArchive in{std::span<const uint8_t>(bytes)};
    // A loading archive cannot be saved, and the refusal must come before a file appears at the
    // target.
    EXPECT_THROW(in.SaveToFile(m_dir / "x.qpw"), CArchiveException);
    EXPECT_FALSE(std::filesystem::exists(m_dir / "x.qpw"));
}

TEST_F(ArchiveFile, EmptyFileLoadsAsEmptyArchive)
{
    const auto path = m_dir / "empty.qpw";
    std::ofstream(path, std::ios::binary).close();
    // No bytes at all is a valid archive: loading succeeds, and the error comes only with the
    // first read.
    CArchive in = CArchive::LoadFromFile(path);
    EXPECT_TRUE(in.AtEnd());
    int32_t v;
    EXPECT_THROW(in >> v, CArchiveException);
}

TEST_F(ArchiveFile, SaveKeepsPermissionsAndLinks)
{
    const auto real = m_dir / "real.qpw";
    const auto link = m_dir / "link.qpw";
    {
        std::ofstream old(real, std::ios::binary);
        old << "old";
    }
    // A mode unlike the usual default for new files, so that bits not carried over from the
    // replaced file are noticed.
    ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
    // The relative target is resolved from the folder of the link, not from the working folder.
    std::filesystem::create_symlink("real.qpw", link);
    CArchive out;
    out << int32_t{7};
    // The save has to follow the link first: renaming a new file onto the link's own path would
    // replace the link and leave real.qpw with its old contents. Loading through the real path
    // below shows where the bytes went.
    out.SaveToFile(link);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::status(real).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    CArchive in = CArchive::LoadFromFile(real);
    int32_t v = 0;
    in >> v;
    EXPECT_EQ(v, 7);
    EXPECT_TRUE(in.AtEnd());
}

TEST_F(ArchiveFile, LoadRefusesFilesAboveTheCap)
{
    EXPECT_EQ(CArchive::MAX_FILE_BYTES, 268435456u); // 256 MiB
    const auto path = m_dir / "huge.qpw";
    {
        // Only creates the file, because resize_file needs one that exists. One byte above the cap
        // is the smallest size that must be refused.
        std::ofstream f(path, std::ios::binary);
    }
    // Sparse: the size is set without writing the bytes.
    std::filesystem::resize_file(path, CArchive::MAX_FILE_BYTES + 1);
    try {
        CArchive::LoadFromFile(path);
        FAIL() << "a file above the cap was read";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.GetCause(), CArchiveException::fileError);
        EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("256 MiB"), std::string::npos) << e.what();
    }
}

} // namespace
