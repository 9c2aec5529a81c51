// Decoding configuration: one complete set of settings, registered under a handle.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/DecodingSpeed.h"
#include "records/Symbologies.h"

namespace NSVexilon {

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

// One class per symbology, Name##Config, with its display name, defaults and extra
// settings from the symbology table.
#define VX_FIELDS(...) __VA_ARGS__
#define VX_SPECIFIC_CONFIG(number, Name, member, display, family, scan, traits, minLength, fields) \
    class Name##Config : public SpecificConfig {                                                   \
    public:                                                                                         \
        Name##Config() : SpecificConfig(Name) {                                                     \
            name = display;                                                                         \
            minimumLength = minLength;                                                              \
        }                                                                                           \
        ~Name##Config() override = default;                                                        \
        VX_FIELDS fields                                                                            \
    };
VX_SYMBOLOGIES(VX_SPECIFIC_CONFIG)
#undef VX_SPECIFIC_CONFIG
#undef VX_FIELDS

class Config;
class ConfigResponse;

// Prepares the decoders' one-time tables, then builds and registers a configuration
// with every decoder enabled and returns a registered copy of it (top-level settings
// at their defaults). Every creation uses two handles. Defined by the engine
// (engine/ConfigSetup.cpp), which reaches the decoders.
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

    // Initialize and SetGlobalOption are defined by the engine (engine/ConfigSetup.cpp):
    // creation prepares the decoders' tables, the admission limit is the engine's.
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

    // One sub-configuration per symbology, named by the table's member column:
    // aztecConfig, qrConfig, code128Config, datamatrixConfig, ...
#define VX_CONFIG_MEMBER(number, Name, member, display, family, scan, traits, minLength, fields) Name##Config member;
    VX_SYMBOLOGIES(VX_CONFIG_MEMBER)
#undef VX_CONFIG_MEMBER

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
