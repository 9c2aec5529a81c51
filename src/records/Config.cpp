/*
 * Keeps one set of decoding settings and hands each decode a private copy of it. The per-symbology
 * objects are plain members of the configuration, and a map from type to member address lets one
 * set of methods serve them all. Setters and getters look the type up first and then take
 * settingsMutex around the field access. Snapshot reads under the same mutex and also settles
 * which character set and region the decode uses, falling back to the last good ones. Construction
 * must fill the map before the object is registered.
 */
#include "records/Config.h"

#include <algorithm>
#include <stdexcept>

#include "core/CharsetService.h"
#include "core/RegionOfInterest.h"
#include "records/ConfigRegistry.h"

namespace NSVexilon {

namespace {

// Fixes the array order left, top, width, height, which Snapshot and GetRegionOfInterest read back
// by index.
void StoreRegion(const Rect& r, float* to) {
    to[0] = r.left;
    to[1] = r.top;
    to[2] = r.width;
    to[3] = r.height;
}

}  // namespace

int SpecificConfig::SetLengthRange(int min, int max) {
    if (min < 0 || max < 0) throw std::invalid_argument("Length must be positive number");
    // A zero on either side means no limit there, so it is exempt from the order check: (10, 0) is
    // stored although 0 is below 10, while (10, 5) throws. Nothing is assigned before the checks
    // pass.
    if (max >= min || min == 0 || max == 0) {
        minimumLength = min;
        maximumLength = max;
        return 0;
    }
    throw std::invalid_argument("Maximum length can't be smaller than minimum");
}

// Registration comes last, so that a look-up on another thread never sees a
// configuration that is still being built.
Config::Config() {
    FillDecoderConfigs();
    ConfigRegistry::Register(this);
}

Config::Config(const Config& other) {
    {
        // The inner block releases the source's lock before this object is registered, keeping to
        // the rule that no other lock is taken while it is held.
        std::lock_guard<std::mutex> lock(other.settingsMutex);
        CopySubConfigs(other);
    }
    // The map is built anew and not copied, because the source's pointers lead into the source's
    // own members.
    FillDecoderConfigs();
    ConfigRegistry::Register(this);
}

Config::Config(Unregistered) { FillDecoderConfigs(); }

// Removes the entry only when it is this object, so a snapshot that carries its
// source's handle leaves the source registered.
Config::~Config() { ConfigRegistry::Unregister(handle, this); }

std::unique_ptr<Config> Config::EveryDecoderEnabled() {
    std::unique_ptr<Config> made(new Config(Unregistered{}));
    // No lock is needed: the object is not registered and no other thread has its address yet.
    for (auto& kv : made->decoderConfigs) kv.second->enabled = true;
    return made;
}

std::unique_ptr<Config> Config::Snapshot(const Config& source) {
    std::unique_ptr<Config> copy(new Config(Unregistered{}));
    // The field may have been written directly: a name SetEncodingCharacterSet would
    // refuse leaves the decode on the last good set, as the setter leaves the field.
    copy->encodingCharacterSet = source.UsableCharacterSet();
    copy->lastGoodCharacterSet = copy->encodingCharacterSet;
    std::lock_guard<std::mutex> lock(source.settingsMutex);
    copy->CopySubConfigs(source);
    copy->decodingSpeed = source.decodingSpeed;
    copy->maximumResultsCount = source.maximumResultsCount;
    copy->duplicatesDelayMs = source.duplicatesDelayMs;
    copy->lineSharpening = source.lineSharpening;
    copy->upcEanDeblur = source.upcEanDeblur;
    copy->enableMisshaped1D = source.enableMisshaped1D;
    copy->enableVINRestrictions = source.enableVINRestrictions;
    copy->customOptions = source.customOptions;
    copy->formattingType = source.formattingType;
    // The array may have been written directly: a region that SetRegionOfInterest would
    // ignore leaves the decode on the last good one, as the setter leaves the array.
    const float* roi = source.regionOfInterest;
    Rect taken;
    // A region taken here also becomes the source's last good one, which is why that field is
    // mutable. If the clip refuses the array, the two copies below pass on the previous region.
    if (VXClipRegionOfInterest({roi[0], roi[1], roi[2], roi[3]}, taken)) StoreRegion(taken, source.lastGoodRegion);
    std::copy(source.lastGoodRegion, source.lastGoodRegion + 4, copy->regionOfInterest);
    std::copy(source.lastGoodRegion, source.lastGoodRegion + 4, copy->lastGoodRegion);
    copy->handle = source.handle;
    return copy;
}


void Config::CopySubConfigs(const Config& o) {
// Expands to one assignment per row of the symbology table, so a new symbology is copied without a
// change here. Values are assigned into existing members, which keeps the addresses in
// decoderConfigs valid.
#define VX_COPY_MEMBER(number, Name, member, display, family, scan, traits, minLength, fields) member = o.member;
    VX_SYMBOLOGIES(VX_COPY_MEMBER)
#undef VX_COPY_MEMBER
}

// Filled at construction and never changed afterwards, so look-ups in it need no lock.
void Config::FillDecoderConfigs() {
    decoderConfigs.clear();
// Each entry points at a member of this object, so the pointers live exactly as long as the
// configuration and must not be deleted.
#define VX_FILL_MEMBER(number, Name, member, display, family, scan, traits, minLength, fields) \
    decoderConfigs[Name] = &member;
    VX_SYMBOLOGIES(VX_FILL_MEMBER)
#undef VX_FILL_MEMBER
}

bool Config::IsEnabled(DecoderType type) const {
    const SpecificConfig* c = GetConfigForDecoder(type);
    if (c == nullptr) return false;
    std::lock_guard<std::mutex> lock(settingsMutex);
    return c->enabled;
}

void Config::Enable(DecoderType type) {
    SpecificConfig* c = GetConfigForDecoder(type);
    if (c == nullptr) return;
    std::lock_guard<std::mutex> lock(settingsMutex);
    c->enabled = true;
}

void Config::Disable(DecoderType type) {
    SpecificConfig* c = GetConfigForDecoder(type);
    if (c == nullptr) return;
    std::lock_guard<std::mutex> lock(settingsMutex);
    c->enabled = false;
}

// Works in two passes: every type is resolved before a flag changes, so one unknown type leaves
// the enabled set untouched. An empty list disables everything, and a type listed twice is merely
// enabled twice.
ConfigResponse Config::SetEnabledDecoders(const std::vector<DecoderType>& types) {
    std::vector<SpecificConfig*> listed;
    listed.reserve(types.size());
    for (DecoderType t : types) {
        SpecificConfig* c = GetConfigForDecoder(t);
        if (c == nullptr) return ConfigResponse(ConfigResponse::UnknownDecoderType, "Unknown decoder type", this);
        listed.push_back(c);
    }
    std::lock_guard<std::mutex> lock(settingsMutex);
    // Clearing and setting happen under one lock, so a snapshot cannot catch the moment when
    // everything is disabled.
    for (auto& kv : decoderConfigs) kv.second->enabled = false;
    for (SpecificConfig* c : listed) c->enabled = true;
    return ConfigResponse(ConfigResponse::Success, "", this);
}

std::vector<DecoderType> Config::GetEnabledDecoders() const {
    std::vector<DecoderType> out;
    std::lock_guard<std::mutex> lock(settingsMutex);
    for (const auto& kv : decoderConfigs)
        if (kv.second->enabled) out.push_back(kv.first);
    return out;
}

std::vector<DecoderType> Config::GetAvailableDecoders() const {
    std::vector<DecoderType> out;
    for (const auto& kv : decoderConfigs) out.push_back(kv.first);
    return out;
}

SpecificConfig* Config::GetConfigForDecoder(DecoderType type) const {
    // Uses find because operator[] would insert a null entry for an unknown type, changing a map
    // that other threads read without a lock.
    auto it = decoderConfigs.find(type);
    return it == decoderConfigs.end() ? nullptr : it->second;
}

// The sub-configuration's own call throws for a bad range; through the configuration
// a bad range is refused like every other bad argument, with -1.
int Config::SetLengthRange(DecoderType type, int min, int max) {
    SpecificConfig* c = GetConfigForDecoder(type);
    if (c == nullptr) return -1;
    std::lock_guard<std::mutex> lock(settingsMutex);
    try {
        return c->SetLengthRange(min, max);
    } catch (const std::invalid_argument&) {
        return -1;
    }
}

int Config::GetMinimumLength(DecoderType type) const {
    const SpecificConfig* c = GetConfigForDecoder(type);
    // An unknown type gives 0, the same answer as a known type without a limit.
    if (c == nullptr) return 0;
    std::lock_guard<std::mutex> lock(settingsMutex);
    return c->minimumLength;
}

int Config::GetMaximumLength(DecoderType type) const {
    const SpecificConfig* c = GetConfigForDecoder(type);
    if (c == nullptr) return 0;
    std::lock_guard<std::mutex> lock(settingsMutex);
    return c->maximumLength;
}

int Config::GetExpectedCount(DecoderType type) const {
    const SpecificConfig* c = GetConfigForDecoder(type);
    // Here -1 marks an unknown type, since 0 is a count that SetExpectedCount accepts.
    if (c == nullptr) return -1;
    std::lock_guard<std::mutex> lock(settingsMutex);
    return c->expectedCount;
}

int Config::SetExpectedCount(DecoderType type, int count) {
    SpecificConfig* c = GetConfigForDecoder(type);
    if (c == nullptr || count < 0) return -1;
    std::lock_guard<std::mutex> lock(settingsMutex);
    c->expectedCount = count;
    return 0;
}

std::string Config::GetTypeName(DecoderType type) const {
    const SpecificConfig* c = GetConfigForDecoder(type);
    if (c == nullptr) return "unknown";
    std::lock_guard<std::mutex> lock(settingsMutex);
    return c->name;
}

void Config::SetRegionOfInterest(float left, float top, float width, float height) {
    Rect r;
    if (!VXClipRegionOfInterest({left, top, width, height}, r)) return;
    std::lock_guard<std::mutex> lock(settingsMutex);
    // Both arrays receive the clipped region, so a later unusable write to the live array falls
    // back to this one.
    StoreRegion(r, lastGoodRegion);
    StoreRegion(r, regionOfInterest);
}

int Config::SetEncodingCharacterSet(const std::string& name) {
    // Asked before the lock is taken: the conversion may call into the Java VM.
    if (!name.empty() && !VXCharsetServiceKnows(name)) return -1;
    std::lock_guard<std::mutex> lock(settingsMutex);
    encodingCharacterSet = name;
    // Keeping both names equal lets UsableCharacterSet answer at once, without asking the
    // conversion again.
    lastGoodCharacterSet = name;
    return 0;
}

// Checks in three steps: compare and copy the name under the lock, ask the conversion without it,
// then record the outcome under the lock again. With "A" as the last good set and an unknown "B"
// in the field, "A" is returned and "B" stays in the field, so the next call asks again.
std::string Config::UsableCharacterSet() const {
    std::string name;
    {
        std::lock_guard<std::mutex> lock(settingsMutex);
        if (encodingCharacterSet == lastGoodCharacterSet) return lastGoodCharacterSet;
        name = encodingCharacterSet;
    }
    const bool known = name.empty() || VXCharsetServiceKnows(name);
    std::lock_guard<std::mutex> lock(settingsMutex);
    if (known) lastGoodCharacterSet = name;
    return lastGoodCharacterSet;
}

void Config::GetRegionOfInterest(float& left, float& top, float& width, float& height) const {
    std::lock_guard<std::mutex> lock(settingsMutex);
    left = regionOfInterest[0];
    top = regionOfInterest[1];
    width = regionOfInterest[2];
    height = regionOfInterest[3];
}

// Every option is stored, and reported stored; only "line_sharpening" also has an
// effect.
int Config::SetCustomOption(std::string name, int value) {
    std::lock_guard<std::mutex> lock(settingsMutex);
    // emplace leaves an existing key as it is, so without the erase a second call would keep the
    // old value.
    customOptions.erase(name);
    customOptions.emplace(name, value);
    if (name == "line_sharpening") lineSharpening = value;
    return 0;
}

int Config::GetCustomOption(std::string name) {
    std::lock_guard<std::mutex> lock(settingsMutex);
    auto it = customOptions.find(name);
    // A stored value of -1 cannot be told from a missing name.
    return it == customOptions.end() ? -1 : it->second;
}

}  // namespace NSVexilon
