// Strings across the bridge: payload bytes in a named character set to Java, Java
// strings back to UTF-8, and native texts that are not always valid modified UTF-8.
#pragma once

#include <jni.h>

#include <cstdint>
#include <string>
#include <vector>

// A Java string decoded from the bytes in the named character set ("UTF-8" when the
// name is empty; a name the platform refuses is retried as UTF-8). Null when neither
// works; no exception is left pending.
jstring clientStringFromStdString(JNIEnv* env, const std::vector<unsigned char>& bytes, const std::string& charset);

// new String(bytes, name) with no retry: null when the platform refuses the name (or
// the VM cannot make the string); no exception is left pending.
jstring VXJavaStringInCharset(JNIEnv* env, const uint8_t* bytes, size_t length, const std::string& name);

// The UTF-8 bytes of a Java string; "" for null.
std::string jstring2string(JNIEnv* env, jstring string);

// Every native text that becomes a Java string goes through here: valid modified UTF-8
// takes the JNI constructor, anything else (payload bytes, four-byte sequences, NUL) is
// decoded as UTF-8 by the Java constructor, so malformed input gives replacement
// characters instead of an illegal call. Null only when the VM cannot make the string.
jstring VXNewJavaString(JNIEnv* env, const std::string& text);

// Whether the bytes are the modified UTF-8 that NewStringUTF accepts: sequences of one
// to three bytes, no NUL byte (NUL is C0 80), no four-byte forms.
bool VXIsModifiedUtf8(const std::string& text);
