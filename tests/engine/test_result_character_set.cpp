// A result's character set names the set its text was read in, end to end through the
// entry point at every speed: the set the symbol names or the decoder guesses, the
// configured set that overrides both, and the set a conversion falls back to when the
// platform does not know the one asked for. A configured name no conversion knows is
// not used.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/CharsetService.h"
#include "engine/Vexilon.h"
#include "records/Config.h"
#include "records/ResultText.h"
#include "support/Rasterizer.h"
#include "support/TestNames.h"

namespace {
namespace result_character_set {

constexpr int kSpeeds[] = {NSVexilon::Fast, NSVexilon::Normal, NSVexilon::Slow};

// Every symbology enabled, so that the test also shows that nothing else reads the frame.
std::vector<BaseResult> Read(const std::string& fixture, int speed, const std::string& configured) {
    RenderOptions o;
    o.moduleSize = 4.0f;
    o.quietZone = 6.0f;
    GreyImage g = Render(LoadDumpFixture(fixture), o);
    NSVexilon::Config config;
    for (NSVexilon::DecoderType t : config.GetAvailableDecoders()) config.Enable(t);
    config.decodingSpeed = speed;
    config.encodingCharacterSet = configured;  // written into the field, as callers do
    return Vexilon::DecodeImageMemory(&config, g.pixels.data(), g.width, g.height);
}

// Shift_JIS "日本", the bytes 93 FA 96 7B, read in three sets.
const char kNihon[] = "\xE6\x97\xA5\xE6\x9C\xAC";
const char kNihonAsUtf8[] = "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD{";
const char kNihonAsLatin1[] = "\xC2\x93\xC3\xBA\xC2\x96{";

struct SetRow {
    const char* fixture;
    const char* configured;
    const char* text;
    const char* characterSet;
};

void PrintTo(const SetRow& r, std::ostream* os) { *os << r.fixture << " " << r.configured; }

class ResultCharacterSet : public ::testing::TestWithParam<SetRow> {};

TEST_P(ResultCharacterSet, NamesTheSetTheTextWasReadIn) {
    const SetRow& row = GetParam();
    for (int speed : kSpeeds) {
        SCOPED_TRACE(RowName("speed ", speed));
        const std::vector<BaseResult> results = Read(row.fixture, speed, row.configured);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].textualData, row.text);
        EXPECT_EQ(results[0].characterSet, row.characterSet);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ResultCharacterSet,
    ::testing::Values(
        // Bytes without an ECI: the guessed set, or the configured one in its place.
        SetRow{"qr-sjis-bytes", "", kNihon, "SHIFT_JIS"},
        SetRow{"qr-sjis-bytes", "UTF-8", kNihonAsUtf8, "UTF-8"},
        SetRow{"qr-sjis-bytes", "ISO-8859-1", kNihonAsLatin1, "ISO-8859-1"},
        // An unknown name is not used: the bytes read as without a configured set.
        SetRow{"qr-sjis-bytes", "bogus", kNihon, "SHIFT_JIS"},
        // Under an ECI the configured set still reads the bytes, and is the one named.
        SetRow{"qr-eci20-sjis", "", kNihon, "Shift_JIS"},
        SetRow{"qr-eci20-sjis", "UTF-8", kNihonAsUtf8, "UTF-8"},
        SetRow{"qr-v2-M-m5-eci7", "ISO-8859-1", "\xC2\xBA\xC3\x98\xC2\xBA\xC3\x98", "ISO-8859-1"},
        SetRow{"aztec-eci-cyrillic", "ISO-8859-1",
               "\xC2\xBF\xC3\xA0\xC3\x98\xC3\x92\xC3\x95\xC3\xA2, \xC3\x9C\xC3\x98\xC3\xA0", "ISO-8859-1"}),
    NameRowsByPrint());

// A drawing of zint's (under images, without ".png") and the set its reading names.
struct Drawing {
    const char* fixture;
    const char* characterSet;
};

// Reads every drawing flush and on a white border at every speed, every symbology
// enabled: each reading gives one symbol of these bytes and this text, and names the
// drawing's set.
void ExpectEveryReading(const std::vector<Drawing>& drawings, const std::string& bytes, const std::string& text) {
    for (const Drawing& d : drawings) {
        const GreyImage drawn = LoadImageFixture(d.fixture);
        ASSERT_GT(drawn.width, 0) << d.fixture;
        for (const int border : {0, 10})
            for (int speed : kSpeeds) {
                SCOPED_TRACE(RowName(d.fixture, " border ", border, " speed ", speed));
                GreyImage g = drawn.WithWhiteBorder(border);
                NSVexilon::Config config;
                for (NSVexilon::DecoderType t : config.GetAvailableDecoders()) config.Enable(t);
                config.decodingSpeed = speed;
                const std::vector<BaseResult> results =
                    Vexilon::DecodeImageMemory(&config, g.pixels.data(), g.width, g.height);
                ASSERT_EQ(results.size(), 1u);
                EXPECT_EQ(std::string(results[0].binaryData.begin(), results[0].binaryData.end()), bytes);
                EXPECT_EQ(results[0].textualData, text);
                EXPECT_EQ(results[0].characterSet, d.characterSet);
            }
    }
}

// ECI 899 marks 8-bit binary data, which no character set reads: zint's drawings of the
// same bytes under it (NUL, 0x80, 0xFF and GS among them) are read with the bytes kept
// and the text their printable rendering. QR names that rendering as the set; PDF417
// and MicroPDF417 name no set.
TEST(ResultCharacterSetBinary, BytesUnderEci899AreKeptAndShownEscaped) {
    ExpectEveryReading({{"qr-zint/eci899-binary-scale2", "ASCII"},
                        {"pdf417-zint/eci899-binary-scale1", ""},
                        {"micropdf417-zint/eci899-binary-scale2", ""}},
                       std::string("raw\x00\x80\xFF\x1D bytes", 13), "raw\\0x00\\0x80\\0xFF\\0x1D bytes");
}

// Latin-1 letters without an ECI, in zint's drawings of "Wei\u00DF\u00F6l" (bytes DF F6: a
// UTF-8 lead byte followed by a byte that is no continuation byte): the text is the
// Latin-1 letters, not replacement characters. QR and Aztec name the set they read the
// bytes in; the others name none.
TEST(ResultCharacterSetLatin1, UnlabelledLatin1LettersAreNotTakenForUtf8) {
    ExpectEveryReading({{"latin1-zint/qr-scale2", "ISO8859-1"},
                        {"latin1-zint/datamatrix-scale2", ""},
                        {"latin1-zint/aztec-scale2", "ISO8859-1"},
                        {"latin1-zint/pdf417-scale1", ""},
                        {"latin1-zint/micropdf417-scale2", ""}},
                       "Wei\xDF\xF6l", "Wei\xC3\x9F\xC3\xB6l");
}

// A platform that converts nothing but UTF-8 (every byte above 0x7F a replacement
// character), as a device may lack the set a symbol names.
class Utf8OnlyService : public VXCharsetService {
public:
    std::string Convert(const uint8_t* bytes, int length, const std::string& name) override {
        if (name != "UTF-8") return "";
        std::string text;
        for (int i = 0; i < length; ++i) {
            if (bytes[i] < 0x80)
                text += static_cast<char>(bytes[i]);
            else
                text += "\xEF\xBF\xBD";
        }
        return text;
    }
};

// A platform whose conversion gives nothing at all.
class SilentService : public VXCharsetService {
public:
    std::string Convert(const uint8_t*, int, const std::string&) override { return ""; }
};

// Installs a service for one test, and the library's own again whatever happens.
class ServiceInstalled {
public:
    explicit ServiceInstalled(VXCharsetService* service) { VXSetCharsetService(service); }
    ~ServiceInstalled() { VXSetCharsetService(nullptr); }
    ServiceInstalled(const ServiceInstalled&) = delete;
    ServiceInstalled& operator=(const ServiceInstalled&) = delete;
};

// Symbols whose bytes are in a set other than UTF-8: named by an ECI (QR, Aztec, Data
// Matrix) or guessed (QR).
const char* const kOtherSets[] = {"qr-v2-M-m5-eci7", "aztec-eci-cyrillic", "dm-eci7", "qr-sjis-bytes"};

// Reads each of kOtherSets at every speed with the service installed: the text must be
// `expected` of the bytes, and the set named `named`.
void ExpectFallBack(VXCharsetService& service, const std::function<std::string(const BaseResult&)>& expected,
                    const char* named) {
    ServiceInstalled installed(&service);
    for (const char* fixture : kOtherSets) {
        for (int speed : kSpeeds) {
            SCOPED_TRACE(RowName(fixture, " speed ", speed));
            const std::vector<BaseResult> results = Read(fixture, speed, "");
            ASSERT_EQ(results.size(), 1u);
            EXPECT_EQ(results[0].textualData, expected(results[0]));
            EXPECT_EQ(results[0].characterSet, named);
        }
    }
}

TEST(ResultCharacterSetFallBack, NamesUtf8WhenThePlatformDoesNotKnowTheSet) {
    Utf8OnlyService service;
    ExpectFallBack(
        service,
        [&service](const BaseResult& r) {
            return service.Convert(r.binaryData.data(), static_cast<int>(r.binaryData.size()), "UTF-8");
        },
        "UTF-8");
}

TEST(ResultCharacterSetFallBack, NamesAsciiForThePrintableRendering) {
    SilentService service;
    ExpectFallBack(
        service, [](const BaseResult& r) { return VexilonResultText::binaryToASCII(r.binaryData, ""); }, "ASCII");
}

}  // namespace result_character_set
}  // namespace
