// The platform's character-set conversion behind the payload text helpers. The native
// road converts with iconv; the Java bridge installs its own service.
#pragma once

#include <cstdint>
#include <string>

class VXCharsetService {
public:
    virtual ~VXCharsetService() = default;
    // Decodes `length` bytes in the named character set into UTF-8; "" when it cannot.
    virtual std::string Convert(const uint8_t* bytes, int length, const std::string& charsetName) = 0;
};

// Installs a service for the whole process (null restores the iconv one). The service
// must outlive every request; install it before decoding starts.
void VXSetCharsetService(VXCharsetService* service);

// Decodes in the named character set ("UTF-8" when the name is empty); a name the
// service does not know is retried as UTF-8; "" when that fails too. `convertedFrom`,
// when given, receives the name of the set the text was read in: the name as given,
// "UTF-8" after the retry, "" when there is no text.
std::string byteArrayToStingUsingEncoding(const uint8_t* bytes, int length, std::string charsetName,
                                          std::string* convertedFrom = nullptr);

// Whether the installed service converts with the named set (it decodes a byte with
// that name and no retry). Calls the service: with the Java service, on a thread the
// VM may attach.
bool VXCharsetServiceKnows(const std::string& charsetName);

// The iconv name of a character-set name the decoders use, or "" for any other name.
std::string VXIconvCharsetName(const std::string& charsetName);
