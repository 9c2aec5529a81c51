#include "jni/JavaCharsetService.h"

#include "core/CharsetService.h"
#include "jni/JniStrings.h"
#include "jni/JniSupport.h"

namespace {

class JavaCharsetService : public VXCharsetService {
public:
    // Runs on the caller's Java thread on the synchronous road and on engine worker
    // threads on the asynchronous one; those are attached for the conversion only.
    std::string Convert(const uint8_t* bytes, int length, const std::string& charsetName) override {
        if (bytes == nullptr || length <= 0) return "";
        try {
            VXAttachedEnv attached(savedVM.load());
            JNIEnv* env = attached.Env();
            // An exception already pending on the caller's thread belongs to the caller:
            // no JNI call may be made over it.
            if (env == nullptr || env->ExceptionCheck()) return "";
            VXLocalFrame frame(env, 16);
            if (!frame.Ok()) return "";
            // No retry in another set here: the caller retries as UTF-8 and reports
            // which set the text was read in.
            return jstring2string(env, VXJavaStringInCharset(env, bytes, static_cast<size_t>(length), charsetName));
        } catch (...) {
            return "";
        }
    }
};

}  // namespace

void VXInstallJavaCharsetService() {
    static JavaCharsetService* service = new JavaCharsetService();
    VXSetCharsetService(service);
}
