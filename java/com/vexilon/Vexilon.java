package com.vexilon;

/**
 * The barcode reader: configurations, synchronous decoding of grey frames, options and
 * the conversion of Android bitmaps to grey. The methods are implemented by the native
 * library vexilon_jni.
 */
public final class Vexilon {
    static {
        System.loadLibrary("vexilon_jni");
    }

    private Vexilon() {}

    // Every enumeration lists its constants in the order of their native numbers, so a
    // constant's number (its field "value", which the native side reads) is its ordinal.
    // valueOf(int) gives the constant of a native number, or null for a number the
    // enumeration does not hold.
    private static <E> E byNumber(E[] constants, int value) {
        return value >= 0 && value < constants.length ? constants[value] : null;
    }

    /** Creates a configuration with every decoder enabled and every other setting at its default. */
    public static native Config Initialize();

    /**
     * Decodes one 8-bit grey image on the calling thread with the configuration's current
     * settings. Null when the configuration is unknown, the image is unusable or the
     * native side ran out of memory. Waits while the decoder is busy (IsDecoderBusy),
     * except when called from onDecoded on the callback's own thread: it then runs at
     * once, on the place of the request being delivered, whatever the number of
     * requests decoded at once (global option 0) allows.
     */
    public static native Result[] DecodeImage(Config config, VXImage image);

    /**
     * Queues a frame (an android.media.Image from the camera, whose luminance plane is
     * copied, or a VXImage) and returns at once: 0 when queued, -1 when refused (the
     * decoder busy, an unknown configuration, a frame it cannot use, or a callback
     * without the instance method onDecoded for that kind of frame, such as a Runnable).
     * For a queued frame the callback object's onDecoded(Result[], VXImage) or, for a
     * camera image, onDecoded(Result[], android.media.Image) is called once, on a daemon
     * worker thread, with the results and the submitted image (none when the native side
     * ran out of memory while decoding it). An exception thrown by onDecoded is printed
     * to the error stream and dropped.
     */
    public static native int DecodeImageAsync(Config config, Object image, Object callback);

    public static native void SetCustomOption(Config config, String name, int value);

    /** The stored value of a custom option, -1 when it was never set or the configuration is unknown. */
    public static native int GetCustomOption(Config config, String name);

    /**
     * Process-wide options: 0 the number of requests decoded at once (1 to 64), 1 the GPU
     * road (read only), 2 multi-frame caching (0 or 1), 3 its time in milliseconds.
     * Returns 0, or -1 for a refused value.
     */
    public static native int SetGlobalOption(int option, int value);

    public static native int GetGlobalOption(int option);

    public static native boolean IsDecoderBusy();

    public static native String GetLibVersion();

    /**
     * Writes the grey value of every pixel of an RGBA_8888 bitmap into gray (width x height
     * bytes, row after row). False, with the array untouched, for another format or an
     * array too short.
     */
    public static native boolean BitmapARGBToGrayscaleArray(android.graphics.Bitmap bitmap, byte[] gray);

    /** The symbologies, numbered as the native library numbers them. */
    public enum DecoderType {
        Aztec, AztecCompact, QR, QRMicro, Code128, Code93, Code39, Codabar, Code11, Msi, UpcA, UpcE, UpcE1,
        Ean13, Ean8, PDF417, PDF417Micro, Datamatrix, Code25, Interleaved25, ITF14, IATA25, Matrix25,
        Datalogic25, COOP25, Code32, Telepen, Dotcode;

        public final int value = ordinal();

        public static DecoderType valueOf(int value) {
            return byNumber(values(), value);
        }
    }

    /** The symbology of a result. */
    public enum BarcodeType {
        Aztec, AztecCompact, QR, QRMicro, Code128, Code93, Code39, Codabar, Code11, Msi, UpcA, UpcE, UpcE1,
        Ean13, Ean8, PDF417, PDF417Micro, Datamatrix, Code25, Interleaved25, ITF14, IATA25, Matrix25,
        Datalogic25, COOP25, Code32, Telepen, Dotcode;

        public final int value = ordinal();

        public static BarcodeType valueOf(int value) {
            return byNumber(values(), value);
        }
    }

    /** How much effort a decode spends. */
    public enum DecodingSpeed {
        Fast, Normal, Slow;

        public final int value = ordinal();

        public static DecodingSpeed valueOf(int value) {
            return byNumber(values(), value);
        }
    }

    /** Which payload formats are written out as text and JSON. */
    public enum FormattingType {
        NoFormatting, GS1ThenAAMVA, GS1Only, AAMVAOnly;

        public final int value = ordinal();

        public static FormattingType valueOf(int value) {
            return byNumber(values(), value);
        }
    }

    /** Check digit of the 2 of 5 symbologies. */
    public enum StandardChecksumType {
        None, Mod10;

        public final int value = ordinal();

        public static StandardChecksumType valueOf(int value) {
            return byNumber(values(), value);
        }
    }

    /** Check character of Code 39. */
    public enum Code39ChecksumType {
        None, Mod43;

        public final int value = ordinal();

        public static Code39ChecksumType valueOf(int value) {
            return byNumber(values(), value);
        }
    }

    /** Check characters of Code 11. */
    public enum Code11ChecksumType {
        None, OneDigit, TwoDigits;

        public final int value = ordinal();

        public static Code11ChecksumType valueOf(int value) {
            return byNumber(values(), value);
        }
    }

    /** Check digits of MSI. */
    public enum MsiChecksumType {
        None, Mod10, Mod11, Mod10Mod10, Mod11Mod10, Mod11Weight7, Mod11Weight7Mod10;

        public final int value = ordinal();

        public static MsiChecksumType valueOf(int value) {
            return byNumber(values(), value);
        }
    }

    /** A rectangle in percent of the image: the region that is decoded. */
    public static class VXRect {
        public float left;
        public float top;
        public float width;
        public float height;

        public VXRect() {}

        public VXRect(float left, float top, float width, float height) {
            this.left = left;
            this.top = top;
            this.width = width;
            this.height = height;
        }
    }

    /** The settings of one symbology. */
    public static class SpecificConfig {
        public boolean enabled;
        public int expectedCount;
        public int minimumLength;
        public int maximumLength;
        public String typeName;
        public DecoderType decoderType;
    }

    public static class AztecConfig extends SpecificConfig {}

    public static class AztecCompactConfig extends SpecificConfig {}

    public static class QRConfig extends SpecificConfig {
        public boolean multiPartMerge;
    }

    public static class QRMicroConfig extends SpecificConfig {}

    public static class Code128Config extends SpecificConfig {}

    public static class Code93Config extends SpecificConfig {}

    public static class Code39Config extends SpecificConfig {
        public Code39ChecksumType checksumType = Code39ChecksumType.None;
    }

    public static class CodabarConfig extends SpecificConfig {}

    public static class Code11Config extends SpecificConfig {
        public Code11ChecksumType checksumType = Code11ChecksumType.None;
    }

    public static class MsiConfig extends SpecificConfig {
        public MsiChecksumType checksumType = MsiChecksumType.Mod10;
    }

    public static class UpcAConfig extends SpecificConfig {}

    public static class UpcEConfig extends SpecificConfig {
        public boolean expandToUPCA;
    }

    public static class UpcE1Config extends SpecificConfig {
        public boolean expandToUPCA;
    }

    public static class Ean13Config extends SpecificConfig {}

    public static class Ean8Config extends SpecificConfig {}

    public static class PDF417Config extends SpecificConfig {}

    public static class PDF417MicroConfig extends SpecificConfig {}

    public static class DatamatrixConfig extends SpecificConfig {
        public boolean dpmMode;
    }

    public static class Code25Config extends SpecificConfig {
        public StandardChecksumType checksumType = StandardChecksumType.None;
    }

    public static class Interleaved25Config extends SpecificConfig {
        public StandardChecksumType checksumType = StandardChecksumType.None;
    }

    public static class ITF14Config extends SpecificConfig {}

    public static class IATA25Config extends SpecificConfig {
        public StandardChecksumType checksumType = StandardChecksumType.None;
    }

    public static class Matrix25Config extends SpecificConfig {
        public StandardChecksumType checksumType = StandardChecksumType.None;
    }

    public static class Datalogic25Config extends SpecificConfig {
        public StandardChecksumType checksumType = StandardChecksumType.None;
    }

    public static class COOP25Config extends SpecificConfig {
        public StandardChecksumType checksumType = StandardChecksumType.None;
    }

    public static class Code32Config extends SpecificConfig {}

    public static class TelepenConfig extends SpecificConfig {}

    public static class DotcodeConfig extends SpecificConfig {}

    /**
     * A decoding configuration. Made by Initialize; the native side reads every field again
     * on each call that takes the configuration, so edits take effect on the next call.
     */
    public static class Config {
        public int handle;
        public DecodingSpeed decodingSpeed = DecodingSpeed.Normal;
        /**
         * The character set payload bytes are read in, in place of the set a symbol names
         * or the one guessed for it; "" (or null) keeps those. Any name the Java platform
         * knows. A name it does not know is ignored, and the set used before stays in use.
         */
        public String encodingCharacterSet = "";
        public int maximumResultsCount = 1;
        public int duplicatesDelayMs;
        public boolean upcEanDeblur;
        public boolean enableMisshaped1D;
        public boolean enableVINRestrictions;
        public FormattingType formattingType = FormattingType.NoFormatting;
        /**
         * In percent of the frame. The native side uses the part inside the frame (at
         * least 1 percent a side); a region with a value that is not finite or with no
         * area inside the frame is ignored, and the region used before stays in use.
         */
        public VXRect regionOfInterest;

        public AztecConfig Aztec;
        public AztecCompactConfig AztecCompact;
        public QRConfig QR;
        public QRMicroConfig QRMicro;
        public Code128Config Code128;
        public Code93Config Code93;
        public Code39Config Code39;
        public Code32Config Code32;
        public TelepenConfig Telepen;
        public DotcodeConfig Dotcode;
        public CodabarConfig Codabar;
        public Code11Config Code11;
        public MsiConfig Msi;
        public UpcAConfig UpcA;
        public UpcEConfig UpcE;
        public UpcE1Config UpcE1;
        public Ean13Config Ean13;
        public Ean8Config Ean8;
        public PDF417Config PDF417;
        public PDF417MicroConfig PDF417Micro;
        public DatamatrixConfig Datamatrix;
        public Code25Config Code25;
        public Interleaved25Config Interleaved25;
        public ITF14Config ITF14;
        public IATA25Config IATA25;
        public Matrix25Config Matrix25;
        public Datalogic25Config Datalogic25;
        public COOP25Config COOP25;

        public Config() {}

        /** Puts the region of interest at the whole image. */
        public void ConfigInit() {
            regionOfInterest = new VXRect(0, 0, 100, 100);
        }
    }

    /** An 8-bit grey image, one byte per pixel, row after row. */
    public static class VXImage {
        public byte[] pixels;
        public int width;
        public int height;

        public VXImage() {}

        public VXImage(byte[] pixels, int width, int height) {
            this.pixels = pixels;
            this.width = width;
            this.height = height;
        }
    }

    public static class VXPoint {
        public float x;
        public float y;

        public VXPoint() {}
    }

    /** The four corners of a symbol, in image pixels. */
    public static class VXLocation {
        public VXPoint[] points;

        public VXLocation() {}
    }

    public static class VXKeyValue {
        public String key;
        public String value;

        public VXKeyValue() {}
    }

    /** One decoded symbol. */
    public static class Result {
        public BarcodeType barcodeType;
        public String barcodeTypeName;
        public String textualData;
        /** The character set textualData was read in, or "" where the decoder names none. */
        public String characterSet;
        public byte[] binaryData;
        public VXLocation location;
        /** Named attributes in ascending key order; formatted payloads arrive as "formattedText" and "formattedJSON". */
        public VXKeyValue[] extra = new VXKeyValue[0];

        public Result() {}
    }
}
