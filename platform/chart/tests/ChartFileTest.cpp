#include "platform/chart/CairoCanvas.h"
#include "platform/chart/ChartEngine.h"
#include "testsupport/core/TempFile.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace chartprop;

namespace {

// Paints the plot with pixels that do not compress, so that a PNG of it is far larger than the
// atomic writer's buffer and a failing write stops the encoder on its way.
class NoiseLayer final : public IChartLayer {
public:
    void Paint(Canvas& canvas, const ChartLayout& layout) override
    {
        constexpr int kSide = 256;
        std::vector<uint8_t> rgba(kSide * kSide * 4);
        uint32_t state = 12345;
        for (uint8_t& b : rgba) {
            state = state * 1664525u + 1013904223u;
            b = static_cast<uint8_t>(state >> 24);
        }
        for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 0xFF;
        canvas.Image(layout.plot, kSide, kSide, rgba);
    }
};

class ChartFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = testsupport::UniqueTempPath("-chart-files");
        fs::create_directories(m_dir);
        const ChartRect r{0, 0, 640, 400};
        m_chart = ChartCreate(kChartKindGraph, 0, &r, nullptr, 3000);
        const float x[] = {0, 1, 2}, y[] = {0, 2, 1};
        ChartSetInt(m_chart, kSubsets, 1);
        ChartSetInt(m_chart, kPoints, 3);
        ChartSetArray(m_chart, kXData, x, 3);
        ChartSetArray(m_chart, kYData, y, 3);
        ChartRebuild(m_chart);
    }
    void TearDown() override
    {
        ChartDestroy(m_chart);
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    std::set<std::string> Names() const
    {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(m_dir)) names.insert(e.path().filename().string());
        return names;
    }

    fs::path m_dir;
    HCHART m_chart = nullptr;
};

// Each way of writing a chart to a file.
struct Export {
    const char* name;
    const char* file;
    bool noise;  // a PNG larger than the writer's buffer
    std::function<int(HCHART, const fs::path&)> write;
};
const Export kExports[] = {
    {"small PNG", "chart.png", false,
     [](HCHART h, const fs::path& p) { return ChartRenderFile(h, ChartFormat::Png, p, 160, 100, 1.0); }},
    {"PNG failing while encoding", "chart.png", true,
     [](HCHART h, const fs::path& p) { return ChartRenderFile(h, ChartFormat::Png, p, 1280, 800, 1.0); }},
    {"SVG", "chart.svg", false,
     [](HCHART h, const fs::path& p) { return ChartRenderFile(h, ChartFormat::Svg, p, 320, 200, 1.0); }},
    {"PDF", "chart.pdf", false,
     [](HCHART h, const fs::path& p) { return ChartRenderFile(h, ChartFormat::Pdf, p, 320, 200, 1.0); }},
    {"text", "chart.txt", false, [](HCHART h, const fs::path& p) { return ChartExportText(h, 1, p.c_str()); }},
};

bool Mentions(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST_F(ChartFileTest, EveryExportWritesItsFileAndClearsTheLastError)
{
    NoiseLayer noise;
    for (const Export& e : kExports) {
        SCOPED_TRACE(e.name);
        ChartExportText(m_chart, 1, "");  // leaves an error to be cleared
        ASSERT_FALSE(ChartGetLastError(m_chart).empty());
        if (e.noise) ChartAddLayer(m_chart, &noise, LayerPosition::InPlot);
        EXPECT_EQ(e.write(m_chart, m_dir / e.file), 1) << ChartGetLastError(m_chart);
        EXPECT_EQ(ChartGetLastError(m_chart), "");
        EXPECT_GT(fs::file_size(m_dir / e.file), e.noise ? 256u * 1024 : 16u);
        ChartRemoveLayer(m_chart, &noise);
        fs::remove(m_dir / e.file);
    }
    // The PNG file holds the bytes ChartRenderBytes gives.
    ASSERT_EQ(ChartRenderFile(m_chart, ChartFormat::Png, m_dir / "same.png", 200, 120, 1.0), 1);
    std::ifstream in(m_dir / "same.png", std::ios::binary);
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(file, ChartRenderBytes(m_chart, ChartFormat::Png, 200, 120, 1.0));
}

TEST_F(ChartFileTest, AFullDiskReportsPathAndErrorTextAndLeavesNoFile)
{
    // A file size limit, with SIGXFSZ ignored, makes writes fail as on a full disk (EFBIG). It
    // is set in a child process so that the test process keeps its limits, and only around the
    // export.
    for (const Export& e : kExports) {
        SCOPED_TRACE(e.name);
        const fs::path target = m_dir / e.file;
        auto exportOverLimit = [&] {
            NoiseLayer noise;
            if (e.noise) ChartAddLayer(m_chart, &noise, LayerPosition::InPlot);
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit saved{};
            if (::getrlimit(RLIMIT_FSIZE, &saved) != 0) _exit(2);
            const rlimit limit{8, saved.rlim_max};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
            const int written = e.write(m_chart, target);
            ::setrlimit(RLIMIT_FSIZE, &saved);  // the message below goes to a file too
            const std::string why = ChartGetLastError(m_chart);
            std::fprintf(stderr, "%s\n", why.c_str());
            _exit(written == 0 && Mentions(why, target.string()) && Mentions(why, std::strerror(EFBIG)) ? 0 : 1);
        };
        EXPECT_EXIT(exportOverLimit(), ::testing::ExitedWithCode(0), "File too large");
        EXPECT_EQ(Names(), std::set<std::string>{});
    }
}

TEST_F(ChartFileTest, AMissingFolderReportsPathAndErrorTextAndCreatesNothing)
{
    for (const Export& e : kExports) {
        SCOPED_TRACE(e.name);
        const fs::path target = m_dir / "gone" / e.file;
        EXPECT_EQ(e.write(m_chart, target), 0);
        const std::string why = ChartGetLastError(m_chart);
        EXPECT_TRUE(Mentions(why, target.string())) << why;
        EXPECT_TRUE(Mentions(why, std::strerror(ENOENT))) << why;
        EXPECT_EQ(Names(), std::set<std::string>{});
    }
}

TEST_F(ChartFileTest, AFailedExportLeavesTheOldFileAndSaysWhy)
{
    // A size the chart cannot be drawn at, and a file name that is no file.
    const fs::path target = m_dir / "kept.png";
    std::ofstream(target) << "old";
    EXPECT_EQ(ChartRenderFile(m_chart, ChartFormat::Png, target, 0, 100, 1.0), 0);
    EXPECT_TRUE(Mentions(ChartGetLastError(m_chart), target.string())) << ChartGetLastError(m_chart);
    EXPECT_EQ(ChartExportText(m_chart, 1, nullptr), 0);
    EXPECT_TRUE(Mentions(ChartGetLastError(m_chart), "no file name")) << ChartGetLastError(m_chart);
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
    EXPECT_EQ(Names(), std::set<std::string>{"kept.png"});
}

TEST(CairoCanvasEncoding, AFailedEncodeGivesNoBytesAndSaysWhy)
{
    // A sink that takes a part of the image and then refuses, and a surface already finished.
    struct Case {
        const char* name;
        std::function<bool(CairoCanvas&, std::vector<uint8_t>&)> encode;
        cairo_status_t status;
    };
    const Case cases[] = {
        {"sink refusing after 100 bytes",
         [](CairoCanvas& c, std::vector<uint8_t>& out) {
             return c.WritePng([&out](const uint8_t* p, size_t n) {
                 if (out.size() + n > 100) return false;
                 out.insert(out.end(), p, p + n);
                 return true;
             });
         },
         CAIRO_STATUS_WRITE_ERROR},
        {"finished surface",
         [](CairoCanvas& c, std::vector<uint8_t>& out) {
             cairo_surface_finish(c.Surface());
             out = c.Bytes();
             return !out.empty();
         },
         CAIRO_STATUS_SURFACE_FINISHED},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::unique_ptr<CairoCanvas> canvas = CairoCanvas::CreateImage(64, 64);
        ASSERT_TRUE(canvas);
        canvas->FillRect({0, 0, 64, 64}, 0xFF3412ABu);
        std::vector<uint8_t> out;
        EXPECT_FALSE(k.encode(*canvas, out));
        EXPECT_EQ(canvas->Error(), cairo_status_to_string(k.status));
    }
    // The same canvas encodes whole when nothing fails, and the error is cleared.
    std::unique_ptr<CairoCanvas> canvas = CairoCanvas::CreateImage(64, 64);
    std::vector<uint8_t> sunk;
    ASSERT_TRUE(canvas->WritePng([&sunk](const uint8_t* p, size_t n) {
        sunk.insert(sunk.end(), p, p + n);
        return true;
    }));
    EXPECT_EQ(canvas->Error(), "");
    EXPECT_EQ(sunk, canvas->Bytes());
}
