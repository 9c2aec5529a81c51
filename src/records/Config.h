// Decoding configuration: one complete set of settings, registered under a handle.
#pragma once

#include <map>
#include <memory>
#include <mutex>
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

    // Throws std::invalid_argument for a negative or inverted range and keeps the
    // previous limits. Not locked: through a configuration, use
    // Config::SetLengthRange, which refuses such a range with -1.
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

// Prepares the decoders' one-time tables and returns a new registered configuration
// with every decoder enabled and every other setting at the library's defaults, made
// afresh each time: nothing a caller does to the configurations it was handed reaches
// later ones. Every creation uses two handles, the first of which is never issued (no
// look-up finds anything under it), so the first configuration handed out has handle
// 2, the next 4, and so on. Defined by the engine, which reaches the decoders.
ConfigResponse CreateConfig();

class ConfigResponse {
public:
    // UnknownDecoderType: SetEnabledDecoders was given a type that does not exist and
    // changed nothing.
    enum Result { Success = 0, NotInitialised = 1, UnknownDecoderType = 2 };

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

// Using a configuration from several threads
//
// A request (DecodeImageMemory, DecodeImageMemoryAsync) decodes from its own copy of
// the configuration, taken under the configuration's lock when the request starts.
// The methods below that change or read the per-symbology settings, the custom
// options or the region of interest take the same lock, so they may be called while
// other threads decode with the configuration: each request sees the configuration
// either before or after such a change, never half of it. These are Enable, Disable,
// SetEnabledDecoders, SetLengthRange, SetExpectedCount, SetRegionOfInterest,
// SetEncodingCharacterSet, SetCustomOption, and the getters IsEnabled,
// GetEnabledDecoders, GetMinimumLength, GetMaximumLength, GetExpectedCount,
// GetTypeName, GetRegionOfInterest and GetCustomOption. GetAvailableDecoders and
// GetConfigForDecoder read nothing that changes and are safe as well.
//
// The public fields (decodingSpeed, encodingCharacterSet, maximumResultsCount,
// duplicatesDelayMs, lineSharpening, upcEanDeblur, enableMisshaped1D,
// enableVINRestrictions, customOptions, formattingType, regionOfInterest, and every
// field of the sub-configurations, whether reached as members or through
// GetConfigForDecoder) cannot be locked. Write them before the configuration is
// shared with decoding threads, or while no other thread uses it; the same holds for
// the array RegionOfInterest() points at. To change such a field while decoding, give
// each thread its own configuration (Initialize, or a copy) and change that one.
//
// Creating, copying and destroying configurations and looking them up by handle are
// safe from any thread. Destroying a configuration while another thread still uses it
// is not.
class Config {
public:
    // Registers itself under the next handle.
    Config();
    // Registering copy used by configuration creation: sub-configurations are copied
    // (under the source's lock), top-level settings take their defaults, a new handle
    // is issued.
    Config(const Config& other);
    Config& operator=(const Config&) = delete;
    // Unregisters the handle so that a look-up never returns a destroyed object.
    virtual ~Config();

    // Private copy of every field (top-level settings included) for one decode request,
    // taken under the source's lock. It registers nothing, keeps the source's handle
    // value, and its sub-configuration pointers lead into the copy. Its region of
    // interest is the one the decode uses (see RegionOfInterest below).
    static std::unique_ptr<Config> Snapshot(const Config& source);

    // Initialize and SetGlobalOption are defined by the engine: creation prepares the
    // decoders' tables, the admission limit is the engine's.
    static ConfigResponse Initialize();
    // A new registered configuration with every decoder enabled and every other setting
    // at the library's defaults (as Initialize makes, without preparing the decoders'
    // tables), or NotInitialised while no configuration has been made yet.
    static ConfigResponse DefaultConfig();
    // The configuration registered under the handle, or null: for a handle never issued,
    // one whose configuration was destroyed, and the handles creation skips.
    static Config* GetByHandle(int handle);
    static int SetGlobalOption(VXGlobalOption option, int value);
    static int GetGlobalOption(VXGlobalOption option);

    // Stores the option under its name (replacing an earlier value) and returns 0.
    // Only "line_sharpening" has an effect: it also sets lineSharpening. Other names
    // are only kept, for GetCustomOption.
    int SetCustomOption(std::string name, int value);
    // The stored value, or -1 when the name was never stored.
    int GetCustomOption(std::string name);

    bool IsEnabled(DecoderType type) const;
    void Enable(DecoderType type);
    void Disable(DecoderType type);
    // Enables exactly the listed types. A list holding a type that does not exist is
    // refused (UnknownDecoderType) and the enabled set is left as it was.
    ConfigResponse SetEnabledDecoders(const std::vector<DecoderType>& types);
    std::vector<DecoderType> GetEnabledDecoders() const;
    std::vector<DecoderType> GetAvailableDecoders() const;
    SpecificConfig* GetConfigForDecoder(DecoderType type) const;
    // 0 stored; -1 for an unknown type, a negative length or a maximum below a
    // non-zero minimum (0 means no limit on that side), the limits then unchanged.
    int SetLengthRange(DecoderType type, int min, int max);
    int GetMinimumLength(DecoderType type) const;
    int GetMaximumLength(DecoderType type) const;
    int GetExpectedCount(DecoderType type) const;
    // 0 stored; -1 for an unknown type or a negative count, the count then unchanged.
    int SetExpectedCount(DecoderType type, int count);
    std::string GetTypeName(DecoderType type) const;
    // The region of interest, in percent of the frame: left, top, width, height.
    // SetRegionOfInterest stores the part of the region that lies inside the frame (0
    // to 100 both ways), no smaller than 1 a side and starting at most at 99 (so a
    // sliver along the right or bottom edge becomes that edge's last percent). A region
    // with a value that is not finite (NaN, infinite), or with no area inside the frame
    // (a width or height of 0 or less, or lying wholly beyond an edge), is ignored: the
    // configuration keeps the region it had.
    void SetRegionOfInterest(float left, float top, float width, float height);
    // The four values of the array below, as they are.
    void GetRegionOfInterest(float& left, float& top, float& width, float& height) const;
    // The character set that payload bytes are read in, overriding the sets symbols
    // name or the decoders guess; "" leaves those. 0 stored; -1 for a name the
    // character-set conversion does not know (natively, the names of the ECI table and
    // the encoding guess; in a Java VM, every name the platform knows), the set then
    // unchanged. The field encodingCharacterSet may also be written directly; a decode
    // uses a name written there only when this setter would store it, and otherwise
    // keeps to the last set stored or used (none for a new configuration).
    int SetEncodingCharacterSet(const std::string& name);

    // The live array, read and written without the lock (see above). Each decode takes
    // the region from it by the rule of SetRegionOfInterest: a region written here that
    // is not finite or has no area inside the frame is not used, the decode keeps to the
    // last region that SetRegionOfInterest stored or an earlier decode took from here
    // (the whole frame for a new configuration); the array keeps what was written.
    float* RegionOfInterest() { return regionOfInterest; }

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
    // Copies the sub-configurations of `other`; the caller holds other's lock.
    void CopySubConfigs(const Config& other);
    // An unregistered configuration with every decoder enabled and every other setting
    // at its default: what creation hands out.
    static std::unique_ptr<Config> EveryDecoderEnabled();

    // Guards the sub-configurations, customOptions, lineSharpening, regionOfInterest,
    // lastGoodRegion and lastGoodCharacterSet against the locking methods above and the
    // copies requests take. Held only briefly; no other lock is taken while it is held.
    mutable std::mutex settingsMutex;
    // The region decodes fall back to when the array holds one that cannot be used: the
    // last one taken, by SetRegionOfInterest or by a request's copy.
    mutable float lastGoodRegion[4] = {0.0f, 0.0f, 100.0f, 100.0f};
    // The character set decodes fall back to when the field names an unknown one.
    mutable std::string lastGoodCharacterSet;
    // The field's name when the conversion knows it (or it is ""), else the last good
    // one; records the name as the last good one.
    std::string UsableCharacterSet() const;
};

}  // namespace NSVexilon
