package com.vexilon;

/** What the bridge tests see of the native side; implemented by the host stand-ins. */
final class HostSupport {
    private HostSupport() {}

    /** The registered native configuration as "name=value" lines, null for an unknown handle. */
    static native String nativeConfig(int handle);

    /** The lines logged since the last call, as "priority|tag|message". */
    static native String[] takeLog();

    /** Takes an admission place as a request would; false when none is free. */
    static native boolean takeAdmissionPlace();

    static native void releaseAdmissionPlace();

    /** The number of requests holding an admission place. */
    static native int requestsInFlight();

    /** Entries in the asynchronous request registries: callbacks, images, pixel copies. */
    static native int[] pendingAsyncRequests();

    /** The engine's conversion of payload bytes in a character set to UTF-8 bytes. */
    static native byte[] convert(byte[] bytes, String charset, boolean onNativeThread);

    /** Whether the bridge hands these bytes to the JNI string constructor as they are. */
    static native boolean isModifiedUtf8(byte[] bytes);

    /** Fixed native results converted by the bridge (none for count 0). */
    static native Vexilon.Result[] sampleResults(int count);
}
