// The Java configuration tree (com.vexilon.Vexilon$Config and one sub-configuration
// object per symbology) mapped onto the native configuration registered under its
// handle, and a new Java tree built from a native configuration.
#pragma once

#include <jni.h>

#include <functional>
#include <memory>
#include <string>

#include "records/Config.h"

// Copies every mapped field of the Java tree into the native configuration registered
// under the object's handle and returns it; null for a null object or an unregistered
// handle, which leaves every native configuration untouched. A null sub-configuration,
// enumeration or region object leaves the native values it would carry unchanged.
// Enumeration numbers are copied as they are: each decoding stage has its own fallback
// for numbers outside its range. A character-set name the platform does not know is not
// copied: the native set stays the one in use before (Config::SetEncodingCharacterSet).
NSVexilon::Config* GetCPPConfig(JNIEnv* env, jobject javaConfig);

// A new Java configuration tree (local reference) holding the native settings; null
// when the VM cannot build it.
jobject GetJavaConfig(JNIEnv* env, NSVexilon::Config* nativeConfig);

// Maps the Java tree and takes a private copy of the result under one lock, so that
// Java threads sharing a configuration never see it half written; the request decodes
// from the copy. Null when the handle is unknown.
std::unique_ptr<NSVexilon::Config> VXMapConfigForRequest(JNIEnv* env, jobject javaConfig);

// Maps the Java tree and runs `use` on the registered configuration under the same lock
// (custom options); returns false when the handle is unknown.
bool VXWithMappedConfig(JNIEnv* env, jobject javaConfig, const std::function<void(NSVexilon::Config&)>& use);

// Field helpers. `sub` names a sub-configuration field of the Java configuration
// ("QR", "Code39", ...) or is null for a top-level field. The readers return false,
// leaving `value` alone, when the field or its object is missing.
bool GetJavaConfigBool(JNIEnv* env, jobject config, const char* sub, const char* field, bool& value);
bool GetJavaConfigInt(JNIEnv* env, jobject config, const char* sub, const char* field, int& value);
bool GetJavaConfigString(JNIEnv* env, jobject config, const char* sub, const char* field, std::string& value);
// The int field "value" of the enumeration constant held by the field.
bool GetJavaConfigEnum(JNIEnv* env, jobject config, const char* sub, const char* enumName, const char* field,
                       int& value);
void SetJavaConfigBool(JNIEnv* env, jobject config, const char* sub, const char* field, unsigned char value);
void SetJavaConfigInt(JNIEnv* env, jobject config, const char* sub, const char* field, int value);
void SetJavaConfigString(JNIEnv* env, jobject config, const char* sub, const char* field, const std::string& value);
// Stores Vexilon$<enumName>.valueOf(value) in the field.
void SetJavaConfigEnum(JNIEnv* env, jobject config, const char* sub, const char* enumName, const char* field,
                       int value);
// Stores a new Vexilon$<name>Config in the configuration's field `name`.
void AddJavaSubconfig(JNIEnv* env, jobject config, const char* name);
