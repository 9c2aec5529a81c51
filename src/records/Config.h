// Decoding configuration: one complete set of settings, registered under a handle.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/DecodingSpeed.h"

namespace NSVexilon {

// The numbers arrive as plain ints from callers (options, the bridge, out-of-range
// types); a fixed underlying type makes every int a valid value of the enumeration.
enum DecoderType : int {
    Aztec = 0,
    AztecCompact = 1,
    QR = 2,
    QRMicro = 3,
    Code128 = 4,
    Code93 = 5,
    Code39 = 6,
    Codabar = 7,
    Code11 = 8,
    Msi = 9,
    UpcA = 10,
    UpcE = 11,
    UpcE1 = 12,
    Ean13 = 13,
    Ean8 = 14,
    PDF417 = 15,
    PDF417Micro = 16,
    Datamatrix = 17,
    Code25 = 18,
    Interleaved25 = 19,
    ITF14 = 20,
    IATA25 = 21,
    Matrix25 = 22,
    Datalogic25 = 23,
    COOP25 = 24,
    Code32 = 25,
    Telepen = 26,
    Dotcode = 27,
};
constexpr int kDecoderTypeCount = 28;
using BarcodeType = DecoderType;

enum FormattingType : int { NoFormatting = 0, GS1ThenAAMVA = 1, GS1Only = 2, AAMVAOnly = 3 };

enum VXGlobalOption : int {
    MaxImageProcessingTasks = 0,
    UseGPUImageProcessing = 1,
    UseMulticodeCaching = 2,
    MulticodeCachingTimeMs = 3,
};

class SpecificConfig {
public:
    explicit SpecificConfig(DecoderType t) : type(t) {}
    SpecificConfig(const SpecificConfig&) = default;
    SpecificConfig& operator=(const SpecificConfig&) = default;
    virtual ~SpecificConfig() = default;

    // Throws std::invalid_argument for a negative or inverted range.
    int SetLengthRange(int min, int max);

    bool enabled = false;
    int expectedCount = 0;
    int minimumLength = 0;
    int maximumLength = 0;
    DecoderType type;
    std::string name;
};

#define VX_SPECIFIC_CONFIG(Class, Type, Name)                        \
    class Class : public SpecificConfig {                            \
    public:                                                          \
        Class() : SpecificConfig(Type) { name = Name; }              \
        ~Class() override = default;                                 \
        VX_SPECIFIC_CONFIG_EXTRA                                     \
    };

#define VX_SPECIFIC_CONFIG_EXTRA int checksumType = 0;
VX_SPECIFIC_CONFIG(Code25Config, Code25, "Code 25")
VX_SPECIFIC_CONFIG(IATA25Config, IATA25, "IATA 25")
VX_SPECIFIC_CONFIG(Matrix25Config, Matrix25, "Matrix 25")
VX_SPECIFIC_CONFIG(Datalogic25Config, Datalogic25, "Datalogic 25")
VX_SPECIFIC_CONFIG(COOP25Config, COOP25, "COOP 25")
VX_SPECIFIC_CONFIG(Interleaved25Config, Interleaved25, "Interleaved 2 of 5")
VX_SPECIFIC_CONFIG(Code39Config, Code39, "Code 39")
VX_SPECIFIC_CONFIG(Code11Config, Code11, "Code 11")
#undef VX_SPECIFIC_CONFIG_EXTRA
#define VX_SPECIFIC_CONFIG_EXTRA
VX_SPECIFIC_CONFIG(ITF14Config, ITF14, "ITF 14")
VX_SPECIFIC_CONFIG(TelepenConfig, Telepen, "Telepen")
VX_SPECIFIC_CONFIG(DotcodeConfig, Dotcode, "Dotcode")
VX_SPECIFIC_CONFIG(Code32Config, Code32, "Code 32")
VX_SPECIFIC_CONFIG(AztecConfig, Aztec, "Aztec")
VX_SPECIFIC_CONFIG(AztecCompactConfig, AztecCompact, "Aztec Compact")
VX_SPECIFIC_CONFIG(QRMicroConfig, QRMicro, "QR Micro")
VX_SPECIFIC_CONFIG(Code128Config, Code128, "Code 128")
VX_SPECIFIC_CONFIG(Code93Config, Code93, "Code 93")
VX_SPECIFIC_CONFIG(UpcAConfig, UpcA, "Upc-A")
VX_SPECIFIC_CONFIG(Ean13Config, Ean13, "Ean-13")
VX_SPECIFIC_CONFIG(Ean8Config, Ean8, "Ean-8")
VX_SPECIFIC_CONFIG(PDF417Config, PDF417, "PDF 417")
VX_SPECIFIC_CONFIG(PDF417MicroConfig, PDF417Micro, "PDF 417 Micro")
#undef VX_SPECIFIC_CONFIG_EXTRA
#define VX_SPECIFIC_CONFIG_EXTRA bool multiPartMerge = false;
VX_SPECIFIC_CONFIG(QRConfig, QR, "QR")
#undef VX_SPECIFIC_CONFIG_EXTRA
#define VX_SPECIFIC_CONFIG_EXTRA bool expandToUPCA = false;
VX_SPECIFIC_CONFIG(UpcEConfig, UpcE, "Upc-E")
VX_SPECIFIC_CONFIG(UpcE1Config, UpcE1, "Upc-E1")
#undef VX_SPECIFIC_CONFIG_EXTRA
#define VX_SPECIFIC_CONFIG_EXTRA int dpmMode = 0;
VX_SPECIFIC_CONFIG(DatamatrixConfig, Datamatrix, "Data Matrix")
#undef VX_SPECIFIC_CONFIG_EXTRA

class MsiConfig : public SpecificConfig {
public:
    MsiConfig() : SpecificConfig(Msi) { name = "MSI"; minimumLength = 5; }
    ~MsiConfig() override = default;
    int checksumType = 1;
};

class CodabarConfig : public SpecificConfig {
public:
    CodabarConfig() : SpecificConfig(Codabar) { name = "Codabar"; minimumLength = 4; }
    ~CodabarConfig() override = default;
};
#undef VX_SPECIFIC_CONFIG

class Config;
class ConfigResponse;

// Prepares the decoders' one-time tables, then builds and registers a configuration
// with every decoder enabled and returns a registered copy of it (top-level settings
// at their defaults). Every creation uses two handles.
ConfigResponse CreateConfig();

class ConfigResponse {
public:
    enum Result { Success = 0, NotInitialised = 1 };

    explicit ConfigResponse(Config* c) : result(Success), config(c) {}
    ConfigResponse(Result r, const char* msg, Config* c) : result(r), message(msg ? msg : ""), config(c) {}
    ConfigResponse(const ConfigResponse&) = default;
    ConfigResponse& operator=(const ConfigResponse&) = default;
    ~ConfigResponse() { config = nullptr; }  // never owns its configuration

    Result GetResult() const { return result; }
    const std::string& Message() const { return message; }
    Config* GetConfig() const { return config; }

    Result result;
    std::string message;
    Config* config;
};

class Config {
public:
    // Registers itself under the next handle.
    Config();
    // Registering copy used by configuration creation: sub-configurations are copied,
    // top-level settings take their defaults, a new handle is issued.
    Config(const Config& other);
    Config& operator=(const Config&) = delete;
    // Unregisters the handle so that a look-up never returns a destroyed object.
    virtual ~Config();

    // Private copy of every field (top-level settings included) for one decode request.
    // It registers nothing, keeps the source's handle value, and its sub-configuration
    // pointers lead into the copy.
    static std::unique_ptr<Config> Snapshot(const Config& source);

    static ConfigResponse Initialize();
    static ConfigResponse DefaultConfig();
    static Config* GetByHandle(int handle);
    static int SetGlobalOption(VXGlobalOption option, int value);
    static int GetGlobalOption(VXGlobalOption option);

    int SetCustomOption(std::string name, int value);
    int GetCustomOption(std::string name);

    bool IsEnabled(DecoderType type) const;
    void Enable(DecoderType type);
    void Disable(DecoderType type);
    ConfigResponse SetEnabledDecoders(const std::vector<DecoderType>& types);
    std::vector<DecoderType> GetEnabledDecoders() const;
    std::vector<DecoderType> GetAvailableDecoders() const;
    SpecificConfig* GetConfigForDecoder(DecoderType type) const;
    int SetLengthRange(DecoderType type, int min, int max);
    int GetMinimumLength(DecoderType type) const;
    int GetMaximumLength(DecoderType type) const;
    int GetExpectedCount(DecoderType type) const;
    int SetExpectedCount(DecoderType type, int count);
    std::string GetTypeName(DecoderType type) const;
    float* RegionOfInterest() { return regionOfInterest; }
    void SetRegionOfInterest(float left, float top, float width, float height);
    void GetRegionOfInterest(float& left, float& top, float& width, float& height) const;

    int decodingSpeed = Normal;
    std::string encodingCharacterSet;
    int maximumResultsCount = 1;
    int duplicatesDelayMs = 0;
    int lineSharpening = 0;
    int upcEanDeblur = 0;
    int enableMisshaped1D = 0;
    int enableVINRestrictions = 0;
    std::map<std::string, int> customOptions;

    Code25Config code25Config;
    IATA25Config iata25Config;
    Matrix25Config matrix25Config;
    Datalogic25Config datalogic25Config;
    COOP25Config coop25Config;
    Interleaved25Config interleaved25Config;
    ITF14Config itf14Config;
    Code39Config code39Config;
    TelepenConfig telepenConfig;
    DotcodeConfig dotcodeConfig;
    Code32Config code32Config;
    Code11Config code11Config;
    MsiConfig msiConfig;
    AztecConfig aztecConfig;
    AztecCompactConfig aztecCompactConfig;
    QRConfig qrConfig;
    QRMicroConfig qrMicroConfig;
    Code128Config code128Config;
    Code93Config code93Config;
    CodabarConfig codabarConfig;
    UpcAConfig upcAConfig;
    UpcEConfig upcEConfig;
    UpcE1Config upcE1Config;
    Ean13Config ean13Config;
    Ean8Config ean8Config;
    PDF417Config pdf417Config;
    PDF417MicroConfig pdf417MicroConfig;
    DatamatrixConfig datamatrixConfig;

    int formattingType = NoFormatting;
    int handle = 0;
    float regionOfInterest[4] = {0.0f, 0.0f, 100.0f, 100.0f};
    std::map<DecoderType, SpecificConfig*> decoderConfigs;

private:
    friend ConfigResponse CreateConfig();
    struct Unregistered {};
    explicit Config(Unregistered);
    void FillDecoderConfigs();
    void CopySubConfigs(const Config& other);
};

}  // namespace NSVexilon
