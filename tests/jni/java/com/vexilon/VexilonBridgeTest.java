package com.vexilon;

import static com.vexilon.Checks.check;
import static com.vexilon.Checks.checkEquals;
import static com.vexilon.Checks.finish;
import static com.vexilon.Checks.readPgm;

import android.graphics.Bitmap;
import java.lang.reflect.Field;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * The bridge in a real JVM (run with -Xcheck:jni): configuration creation and mapping,
 * synchronous decoding and result conversion, options, the character-set service and
 * the bitmap conversion. Argument: the folder of the rendered test images. Exits 1
 * after printing every failed check.
 */
public final class VexilonBridgeTest {
    private static String imageDir;

    public static void main(String[] args) throws Exception {
        imageDir = args.length > 0 ? args[0] : ".";
        // First: the first configuration a process creates has handle 2.
        initializeFillsEveryField();
        editsReachTheNativeConfiguration();
        missingObjectsLeaveNativeValuesAlone();
        decodesARenderedImage();
        decodeRefusesWhatItCannotRead();
        convertsEveryResultField();
        onlyModifiedUtf8GoesToTheJniConstructor();
        concurrentCallsShareAConfiguration();
        optionsVersionAndBusyState();
        characterSetServiceUsesTheJavaPlatform();
        resultsNameTheSetTheirTextWasReadIn();
        bitmapConversion();
        finish("jni bridge");
    }

    // ---------------------------------------------------------------- configuration

    private static final String[][] DISPLAY_NAMES = {
        {"Aztec", "Aztec"}, {"AztecCompact", "Aztec Compact"}, {"QR", "QR"}, {"QRMicro", "QR Micro"},
        {"Code128", "Code 128"}, {"Code93", "Code 93"}, {"Code39", "Code 39"}, {"Codabar", "Codabar"},
        {"Code11", "Code 11"}, {"Msi", "MSI"}, {"UpcA", "Upc-A"}, {"UpcE", "Upc-E"}, {"UpcE1", "Upc-E1"},
        {"Ean13", "Ean-13"}, {"Ean8", "Ean-8"}, {"PDF417", "PDF 417"}, {"PDF417Micro", "PDF 417 Micro"},
        {"Datamatrix", "Data Matrix"}, {"Code25", "Code 25"}, {"Interleaved25", "Interleaved 2 of 5"},
        {"ITF14", "ITF 14"}, {"IATA25", "IATA 25"}, {"Matrix25", "Matrix 25"}, {"Datalogic25", "Datalogic 25"},
        {"COOP25", "COOP 25"}, {"Code32", "Code 32"}, {"Telepen", "Telepen"}, {"Dotcode", "Dotcode"},
    };

    private static Vexilon.SpecificConfig sub(Vexilon.Config c, String name) throws Exception {
        return (Vexilon.SpecificConfig) Vexilon.Config.class.getField(name).get(c);
    }

    private static Map<String, String> nativeConfig(int handle) {
        String text = HostSupport.nativeConfig(handle);
        Map<String, String> values = new HashMap<>();
        if (text == null) return values;
        for (String line : text.split("\n")) {
            int eq = line.indexOf('=');
            values.put(line.substring(0, eq), line.substring(eq + 1));
        }
        return values;
    }

    private static void initializeFillsEveryField() throws Exception {
        Vexilon.Config c = Vexilon.Initialize();
        check(c != null, "Initialize returns a configuration");
        if (c == null) return;
        checkEquals(2, c.handle, "first handle");
        checkEquals(Vexilon.DecodingSpeed.Normal, c.decodingSpeed, "decodingSpeed");
        checkEquals(Vexilon.FormattingType.NoFormatting, c.formattingType, "formattingType");
        checkEquals("", c.encodingCharacterSet, "encodingCharacterSet");
        checkEquals(1, c.maximumResultsCount, "maximumResultsCount");
        checkEquals(0, c.duplicatesDelayMs, "duplicatesDelayMs");
        check(!c.upcEanDeblur && !c.enableMisshaped1D && !c.enableVINRestrictions, "flags start off");
        Vexilon.VXRect roi = c.regionOfInterest;
        check(roi != null && roi.left == 0 && roi.top == 0 && roi.width == 100 && roi.height == 100,
              "region of interest is the whole image");

        int subConfigs = 0;
        for (Field f : Vexilon.Config.class.getFields())
            if (Vexilon.SpecificConfig.class.isAssignableFrom(f.getType())) ++subConfigs;
        checkEquals(DISPLAY_NAMES.length, subConfigs, "sub-configuration fields");
        for (String[] row : DISPLAY_NAMES) {
            Vexilon.SpecificConfig s = sub(c, row[0]);
            check(s != null, row[0] + " sub-configuration made");
            if (s == null) continue;
            check(s.enabled, row[0] + " enabled");
            checkEquals(row[1], s.typeName, row[0] + " typeName");
            checkEquals(Vexilon.DecoderType.valueOf(row[0]), s.decoderType, row[0] + " decoderType");
            checkEquals(s.getClass().getSimpleName(), row[0] + "Config", row[0] + " class");
            checkEquals(s.decoderType.value, Vexilon.BarcodeType.valueOf(row[0]).value, row[0] + " result number");
        }
        checkEquals(4, c.Codabar.minimumLength, "Codabar minimum length");
        checkEquals(5, c.Msi.minimumLength, "MSI minimum length");
        checkEquals(Vexilon.MsiChecksumType.Mod10, c.Msi.checksumType, "MSI checksum");
        checkEquals(Vexilon.Code39ChecksumType.None, c.Code39.checksumType, "Code 39 checksum");
        checkEquals(Vexilon.Code11ChecksumType.None, c.Code11.checksumType, "Code 11 checksum");
        checkEquals(Vexilon.StandardChecksumType.None, c.COOP25.checksumType, "COOP 25 checksum");
        check(!c.QR.multiPartMerge && !c.Datamatrix.dpmMode && !c.UpcE.expandToUPCA && !c.UpcE1.expandToUPCA,
              "extra flags start off");

        // A second configuration is independent and usable; passing an unedited one
        // back changes nothing natively.
        Vexilon.Config other = Vexilon.Initialize();
        check(other != null && other.handle != c.handle, "second Initialize gives a new handle");
        Map<String, String> before = nativeConfig(c.handle);
        checkEquals(-1, Vexilon.GetCustomOption(c, "never set"), "unset custom option");
        checkEquals(before, nativeConfig(c.handle), "unedited configuration maps onto itself");
        check(other != null && Vexilon.DecodeImage(other, new Vexilon.VXImage(new byte[64 * 64], 64, 64)) != null,
              "second configuration decodes");
    }

    private static void editsReachTheNativeConfiguration() throws Exception {
        Vexilon.Config c = Vexilon.Initialize();
        c.decodingSpeed = Vexilon.DecodingSpeed.Slow;
        c.encodingCharacterSet = "ISO-8859-1";
        c.maximumResultsCount = 5;
        c.duplicatesDelayMs = 250;
        c.upcEanDeblur = true;
        c.enableMisshaped1D = true;
        c.enableVINRestrictions = true;
        c.formattingType = Vexilon.FormattingType.GS1Only;
        c.Code39.enabled = false;
        c.Code39.minimumLength = 3;
        c.Code39.maximumLength = 20;
        c.Code39.checksumType = Vexilon.Code39ChecksumType.Mod43;
        c.Msi.checksumType = Vexilon.MsiChecksumType.Mod11Mod10;
        c.Code11.checksumType = Vexilon.Code11ChecksumType.TwoDigits;
        c.IATA25.checksumType = Vexilon.StandardChecksumType.Mod10;
        c.Code32.maximumLength = 9;
        c.Aztec.expectedCount = 2;
        c.QR.multiPartMerge = true;
        c.Datamatrix.dpmMode = true;
        c.UpcE1.expandToUPCA = true;
        // Not mapped: length limits outside the 1D symbologies that have them, the type
        // name and the decoder type.
        c.ITF14.minimumLength = 7;
        c.ITF14.maximumLength = 8;
        c.QR.maximumLength = 30;
        c.Ean13.typeName = "renamed";
        c.Ean13.decoderType = Vexilon.DecoderType.Aztec;
        c.regionOfInterest = new Vexilon.VXRect(-5, 90, 50, 30);
        Vexilon.SetCustomOption(c, "line_sharpening", 2);

        Map<String, String> n = nativeConfig(c.handle);
        String[][] expected = {
            {"decodingSpeed", "2"}, {"encodingCharacterSet", "ISO-8859-1"}, {"maximumResultsCount", "5"},
            {"duplicatesDelayMs", "250"}, {"upcEanDeblur", "1"}, {"enableMisshaped1D", "1"},
            {"enableVINRestrictions", "1"}, {"formattingType", "2"}, {"Code39.enabled", "0"},
            {"Code39.minimumLength", "3"}, {"Code39.maximumLength", "20"}, {"Code39.checksumType", "1"},
            {"Msi.checksumType", "4"}, {"Code11.checksumType", "2"}, {"IATA25.checksumType", "1"},
            {"Code25.checksumType", "0"}, {"Code32.maximumLength", "9"}, {"Aztec.expectedCount", "2"},
            {"QR.multiPartMerge", "1"}, {"Datamatrix.dpmMode", "1"}, {"UpcE.expandToUPCA", "0"},
            {"UpcE1.expandToUPCA", "1"}, {"ITF14.minimumLength", "0"}, {"ITF14.maximumLength", "0"},
            {"QR.maximumLength", "0"}, {"Ean13.type", "13"}, {"Ean13.enabled", "1"},
            // Clipped natively to the frame.
            {"regionOfInterest", "0,90,45,10"},
        };
        for (String[] row : expected) checkEquals(row[1], n.get(row[0]), "native " + row[0]);
        check(c.regionOfInterest.left == -5 && c.regionOfInterest.height == 30, "Java keeps the unclipped region");
        // A region with no area inside the frame leaves the native one as it was.
        c.regionOfInterest = new Vexilon.VXRect(120, -5, 50, 0);
        Vexilon.SetCustomOption(c, "line_sharpening", 2);
        checkEquals("0,90,45,10", nativeConfig(c.handle).get("regionOfInterest"), "region outside the frame");
        checkEquals("renamed", c.Ean13.typeName, "Java keeps its type name");

        checkEquals(null, HostSupport.nativeConfig(9999), "no configuration under 9999");
        Vexilon.Config stranger = Vexilon.Initialize();
        Map<String, String> untouched = nativeConfig(c.handle);
        stranger.handle = 9999;
        stranger.maximumResultsCount = 77;
        checkEquals(-1, Vexilon.GetCustomOption(stranger, "line_sharpening"), "unregistered handle option");
        Vexilon.SetCustomOption(stranger, "line_sharpening", 5);
        checkEquals(untouched, nativeConfig(c.handle), "unregistered handle touches no configuration");
    }

    private static void missingObjectsLeaveNativeValuesAlone() {
        Vexilon.Config c = Vexilon.Initialize();
        c.Code93.enabled = false;
        c.decodingSpeed = Vexilon.DecodingSpeed.Fast;
        c.encodingCharacterSet = "Shift_JIS";
        Vexilon.GetCustomOption(c, "map");
        Map<String, String> before = nativeConfig(c.handle);
        c.Code93 = null;
        c.decodingSpeed = null;
        c.Msi.checksumType = null;
        c.regionOfInterest = null;
        c.encodingCharacterSet = null;
        checkEquals(-1, Vexilon.GetCustomOption(c, "map"), "mapping with null objects");
        Map<String, String> after = nativeConfig(c.handle);
        checkEquals("", after.get("encodingCharacterSet"), "null character set reads as empty");
        after.put("encodingCharacterSet", before.get("encodingCharacterSet"));
        checkEquals(before, after, "null objects leave their native values");
        check(Vexilon.DecodeImage(c, new Vexilon.VXImage(new byte[32 * 32], 32, 32)) != null,
              "a configuration with null objects still decodes");
    }

    // ---------------------------------------------------------------- decoding

    private static String extra(Vexilon.Result r, String key) {
        for (Vexilon.VXKeyValue kv : r.extra)
            if (kv.key.equals(key)) return kv.value;
        return null;
    }

    private static void decodesARenderedImage() throws Exception {
        Vexilon.Config c = Vexilon.Initialize();
        Vexilon.VXImage image = readPgm(imageDir + "/code128-gs1.pgm");
        HostSupport.takeLog();
        Vexilon.Result[] results = Vexilon.DecodeImage(c, image);
        check(results != null && results.length == 1, "one Code 128 result");
        if (results != null && results.length == 1) {
            Vexilon.Result r = results[0];
            checkEquals(Vexilon.BarcodeType.Code128, r.barcodeType, "result type");
            checkEquals("Code 128", r.barcodeTypeName, "result type name");
            // The field after a variable-length one ends with a group separator.
            checkEquals("010950110153000310AB1\u001d21XY9", r.textualData, "result text");
            checkEquals(r.textualData, new String(r.binaryData, StandardCharsets.ISO_8859_1), "result bytes");
            checkEquals("1", extra(r, "gs1"), "GS1 extra");
            check(r.location != null && r.location.points != null && r.location.points.length == 4, "four corners");
            if (r.location != null && r.location.points != null) {
                for (Vexilon.VXPoint p : r.location.points)
                    check(p != null && p.x >= 0 && p.x <= image.width && p.y >= 0 && p.y <= image.height,
                          "corner inside the image");
            }
        }
        String[] log = HostSupport.takeLog();
        check(log.length == 1 && log[0].matches("4\\|decoding time: \\|[0-9]+"),
              "one decoding-time line, got " + Arrays.toString(log));

        // The formatting type set in Java reaches the native side; the formatted payload
        // arrives among the extras.
        check(results != null && results.length == 1 && results[0].extra.length == 1, "unformatted: the gs1 extra only");
        c.formattingType = Vexilon.FormattingType.GS1Only;
        Vexilon.Result[] formatted = Vexilon.DecodeImage(c, image);
        check(formatted != null && formatted.length == 1, "one formatted result");
        if (formatted != null && formatted.length == 1) {
            checkEquals("(01) 09501101530003 (10) AB1 (21) XY9 ", extra(formatted[0], "formattedText"), "formatted text");
            String json = extra(formatted[0], "formattedJSON");
            check(json != null && json.startsWith("{\"Standard\":\"GS1\",\"Success\":\"YES\""), "formatted JSON " + json);
            checkEquals("formattedJSON", formatted[0].extra[0].key, "extras in key order");
        }
        c.formattingType = Vexilon.FormattingType.NoFormatting;
        HostSupport.takeLog();

        // Latin-1 text through the installed character-set service.
        Vexilon.Result[] latin = Vexilon.DecodeImage(c, readPgm(imageDir + "/aztec-latin1.pgm"));
        check(latin != null && latin.length == 1 && "Größe, déjà vu, señor".equals(latin[0].textualData),
              "Aztec Latin-1 text, got " + (latin != null && latin.length > 0 ? latin[0].textualData : null));

        Vexilon.Result[] none = Vexilon.DecodeImage(c, new Vexilon.VXImage(new byte[200 * 100], 200, 100));
        check(none != null && none.length == 0, "blank image gives an empty array");
        HostSupport.takeLog();
    }

    private static void decodeRefusesWhatItCannotRead() {
        Vexilon.Config c = Vexilon.Initialize();
        Vexilon.Config unknown = Vexilon.Initialize();
        unknown.handle = 12345;
        HostSupport.takeLog();
        Object[][] cases = {
            {"unregistered handle", unknown, new Vexilon.VXImage(new byte[100], 10, 10)},
            {"null configuration", null, new Vexilon.VXImage(new byte[100], 10, 10)},
            {"null image", c, null},
            {"null pixels", c, new Vexilon.VXImage(null, 10, 10)},
            {"zero width", c, new Vexilon.VXImage(new byte[100], 0, 10)},
            {"negative height", c, new Vexilon.VXImage(new byte[100], 10, -10)},
            {"array shorter than the image", c, new Vexilon.VXImage(new byte[99], 10, 10)},
            {"size past 32 bits", c, new Vexilon.VXImage(new byte[100], 65536, 65536)},
        };
        for (Object[] row : cases)
            checkEquals(null, Vexilon.DecodeImage((Vexilon.Config) row[1], (Vexilon.VXImage) row[2]), (String) row[0]);
        String[] log = HostSupport.takeLog();
        checkEquals(0, log.length, "refused decodes log nothing");
    }

    private static void convertsEveryResultField() {
        Vexilon.Result[] empty = HostSupport.sampleResults(0);
        check(empty != null && empty.length == 0, "no results give a zero-length array");

        Vexilon.Result[] r = HostSupport.sampleResults(1);
        check(r != null && r.length == 3, "three sample results");
        if (r == null || r.length != 3) return;
        checkEquals(Vexilon.BarcodeType.Code128, r[0].barcodeType, "type");
        checkEquals("Code 128", r[0].barcodeTypeName, "type name");
        checkEquals("Hello", r[0].textualData, "text");
        checkEquals("ISO8859_1", r[0].characterSet, "character set");
        check(Arrays.equals("Hello".getBytes(StandardCharsets.US_ASCII), r[0].binaryData), "bytes");
        List<String> keys = new ArrayList<>();
        for (Vexilon.VXKeyValue kv : r[0].extra) keys.add(kv.key + "=" + kv.value);
        checkEquals(Arrays.asList("formattedText=AI 01", "gs1=1", "sequence_size=3"), keys, "extras in key order");
        Vexilon.VXPoint[] p = r[0].location.points;
        check(p.length == 4 && p[0].x == 10.5f && p[0].y == 0f && p[3].x == 13.5f && p[3].y == 60.75f,
              "corners in order");

        checkEquals(Vexilon.BarcodeType.QR, r[1].barcodeType, "second type");
        check(r[1].binaryData != null && r[1].binaryData.length == 0, "empty payload gives a zero-length array");
        checkEquals(0, r[1].extra.length, "no extras keep the constructor's array");
        checkEquals("", r[1].textualData, "empty text");

        // Texts that are not modified UTF-8 arrive decoded as UTF-8, never mangled.
        String odd = "a\uD83D\uDE00\u0000b\uFFFD";
        checkEquals(odd, r[2].textualData, "four-byte character, NUL and a stray byte in the text");
        checkEquals(odd, extra(r[2], "formattedJSON"), "the same in an extra");
        check(Arrays.equals(new byte[] {0, (byte) 0xFF}, r[2].binaryData), "bytes kept as they are");
    }

    private static byte[] bytes(int... values) {
        byte[] out = new byte[values.length];
        for (int i = 0; i < values.length; ++i) out[i] = (byte) values[i];
        return out;
    }

    private static void onlyModifiedUtf8GoesToTheJniConstructor() {
        Object[][] cases = { // bytes, accepted, what
            {bytes('a', 'b', 'c'), true, "ASCII"},
            {bytes(), true, "empty"},
            {bytes(0xC0, 0x80), true, "NUL in two bytes"},
            {bytes(0xC3, 0xA9), true, "two bytes"},
            {bytes(0xE2, 0x82, 0xAC), true, "three bytes"},
            {bytes(0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80), true, "surrogate pair in six bytes"},
            {bytes('a', 0x00), false, "raw NUL"},
            {bytes(0xF0, 0x9F, 0x98, 0x80), false, "four bytes"},
            {bytes(0x80), false, "stray continuation"},
            {bytes('a', 0xC3), false, "cut two-byte sequence"},
            {bytes(0xE2, 0x82), false, "cut three-byte sequence"},
            {bytes(0xC3, 0x41), false, "lead without continuation"},
            {bytes(0xC1, 0xBF), false, "overlong two bytes"},
            {bytes(0xE0, 0x80, 0x80), false, "overlong three bytes"},
            {bytes(0xFF), false, "byte no sequence starts with"},
        };
        for (Object[] row : cases)
            checkEquals(row[1], HostSupport.isModifiedUtf8((byte[]) row[0]), "modified UTF-8: " + row[2]);
    }

    /**
     * Java threads decoding with one configuration while another edits it: each request
     * maps and copies the configuration under the bridge's lock, so no decode reads a
     * half-written setting.
     */
    private static void concurrentCallsShareAConfiguration() throws InterruptedException {
        Vexilon.Config c = Vexilon.Initialize();
        Vexilon.VXImage image = new Vexilon.VXImage(new byte[48 * 48], 48, 48);
        final int[] nulls = {0};
        Thread[] threads = new Thread[4];
        for (int t = 0; t < threads.length; ++t) {
            final int id = t;
            threads[t] = new Thread(() -> {
                for (int i = 0; i < 25; ++i) {
                    if (id == 0) {
                        c.encodingCharacterSet = (i % 2 == 0) ? "" : "a character set name longer than any short-string buffer " + i;
                        Vexilon.SetCustomOption(c, "option " + i, i);
                    } else if (Vexilon.DecodeImage(c, image) == null) {
                        synchronized (nulls) { ++nulls[0]; }
                    }
                }
            });
            threads[t].start();
        }
        for (Thread t : threads) t.join();
        checkEquals(0, nulls[0], "concurrent decodes all answered");
        HostSupport.takeLog();
    }

    // ---------------------------------------------------------------- options

    private static void optionsVersionAndBusyState() throws Exception {
        Vexilon.Config c = Vexilon.Initialize();
        Vexilon.SetCustomOption(c, "line_sharpening", 3);
        Vexilon.SetCustomOption(c, "other", 7);
        Vexilon.SetCustomOption(c, null, 9);
        checkEquals(3, Vexilon.GetCustomOption(c, "line_sharpening"), "line_sharpening");
        checkEquals(7, Vexilon.GetCustomOption(c, "other"), "unknown names are stored too");
        checkEquals(9, Vexilon.GetCustomOption(c, ""), "a null name is the empty name");
        checkEquals(9, Vexilon.GetCustomOption(c, null), "a null name reads the empty name");
        checkEquals(-1, Vexilon.GetCustomOption(Vexilon.Initialize(), "other"), "options belong to one configuration");

        int[][] global = { // option, value, expected result
            {0, 65, -1}, {0, 0, -1}, {0, 3, 0}, {1, 1, -1}, {2, 1, 0}, {2, 2, -1}, {3, -1, -1}, {3, 500, 0},
            // An option the engine does not know is refused.
            {99, 5, -1},
        };
        for (int[] row : global)
            checkEquals(row[2], Vexilon.SetGlobalOption(row[0], row[1]), "SetGlobalOption(" + row[0] + ", " + row[1] + ")");
        checkEquals(3, Vexilon.GetGlobalOption(0), "maximum tasks read back");
        checkEquals(1, Vexilon.GetGlobalOption(2), "caching read back");
        checkEquals(500, Vexilon.GetGlobalOption(3), "caching time read back");
        checkEquals(0, Vexilon.GetGlobalOption(99), "unknown global option");
        Vexilon.SetGlobalOption(2, 0);

        checkEquals("1.2.6.0", Vexilon.GetLibVersion(), "version");

        Vexilon.SetGlobalOption(0, 1);
        check(!Vexilon.IsDecoderBusy(), "idle decoder is not busy");
        check(HostSupport.takeAdmissionPlace(), "an admission place is free");
        check(Vexilon.IsDecoderBusy(), "busy while the one place is taken");
        // A thread that holds the only place decodes on it rather than wait for it.
        Vexilon.Result[] onOwnPlace = Vexilon.DecodeImage(Vexilon.Initialize(), readPgm(imageDir + "/code128-gs1.pgm"));
        check(onOwnPlace != null && onOwnPlace.length == 1, "decoded on the place the thread holds");
        check(Vexilon.IsDecoderBusy(), "the place is still the thread's");
        HostSupport.takeLog();
        HostSupport.releaseAdmissionPlace();
        check(!Vexilon.IsDecoderBusy(), "free again");
        Vexilon.SetGlobalOption(0, 2);
    }

    // ---------------------------------------------------------------- character sets

    private static void characterSetServiceUsesTheJavaPlatform() {
        Object[][] cases = { // bytes, character set, expected text
            {new byte[] {(byte) 0xE9}, "ISO-8859-1", "\u00e9"},
            {"abc".getBytes(StandardCharsets.US_ASCII), "", "abc"},
            {"abc".getBytes(StandardCharsets.US_ASCII), "x-no-such-set", "abc"},
            {"abc".getBytes(StandardCharsets.US_ASCII), "not a name!", "abc"},
            // EBCDIC: only a service that asks the Java platform knows it.
            {new byte[] {(byte) 0xC1, (byte) 0x81}, "Cp037", "Aa"},
            {new byte[] {(byte) 0x93, (byte) 0xFA, (byte) 0x96, (byte) 0x7B}, "Shift_JIS", "\u65e5\u672c"},
        };
        for (Object[] row : cases) {
            for (boolean nativeThread : new boolean[] {false, true}) {
                byte[] out = HostSupport.convert((byte[]) row[0], (String) row[1], nativeThread);
                String where = " (" + row[1] + (nativeThread ? ", native thread" : "") + ")";
                check(out != null, "converted and the native thread detached" + where);
                if (out != null) checkEquals(row[2], new String(out, StandardCharsets.UTF_8), "text" + where);
            }
        }
        byte[] e9 = HostSupport.convert(new byte[] {(byte) 0xE9}, "ISO-8859-1", false);
        check(Arrays.equals(new byte[] {(byte) 0xC3, (byte) 0xA9}, e9), "0xE9 gives C3 A9");
    }

    // A QR holding the Shift_JIS bytes of "\u65e5\u672c" without an ECI, read at every
    // speed with the configured set in place of the guessed one; the result names the set
    // the text was read in, also one only the Java platform knows.
    private static void resultsNameTheSetTheirTextWasReadIn() throws Exception {
        Vexilon.VXImage image = readPgm(imageDir + "/qr-sjis-bytes.pgm");
        String[][] rows = { // configured, text, character set
            {"", "\u65e5\u672c", "SHIFT_JIS"},
            {"UTF-8", "\ufffd\ufffd\ufffd{", "UTF-8"},
            {"ISO-8859-1", "\u0093\u00fa\u0096{", "ISO-8859-1"},
            {"Cp037", "l\u00b3o#", "Cp037"},
            // Unknown to the platform: not used, the bytes read as with no set configured.
            {"bogus", "\u65e5\u672c", "SHIFT_JIS"},
        };
        for (String[] row : rows) {
            for (Vexilon.DecodingSpeed speed : Vexilon.DecodingSpeed.values()) {
                Vexilon.Config c = Vexilon.Initialize();
                c.encodingCharacterSet = row[0];
                c.decodingSpeed = speed;
                Vexilon.Result[] r = Vexilon.DecodeImage(c, image);
                String where = " (" + row[0] + ", " + speed + ")";
                check(r != null && r.length == 1, "one result" + where);
                if (r == null || r.length != 1) continue;
                checkEquals(row[1], r[0].textualData, "text" + where);
                checkEquals(row[2], r[0].characterSet, "character set" + where);
            }
        }
        // A refused name leaves the set in use before, natively and for the decode.
        Vexilon.Config c = Vexilon.Initialize();
        c.encodingCharacterSet = "ISO-8859-1";
        Vexilon.DecodeImage(c, image);
        c.encodingCharacterSet = "bogus";
        Vexilon.Result[] r = Vexilon.DecodeImage(c, image);
        checkEquals("ISO-8859-1", nativeConfig(c.handle).get("encodingCharacterSet"), "refused name, native set");
        checkEquals("bogus", c.encodingCharacterSet, "Java keeps the name written");
        check(r != null && r.length == 1 && "ISO-8859-1".equals(r[0].characterSet)
                  && "\u0093\u00fa\u0096{".equals(r[0].textualData), "refused name, read with the set before");
    }

    // ---------------------------------------------------------------- bitmaps

    private static void bitmapConversion() {
        // 3 x 3 RGBA pixels in rows of 16 bytes: 12 bytes of pixels and 4 of padding that
        // must never be read as a pixel.
        int[][] rgba = {
            {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255},
            {255, 255, 255, 255}, {0, 0, 0, 255}, {10, 20, 30, 0},
            {200, 100, 50, 7}, {1, 2, 3, 4}, {255, 255, 0, 255},
        };
        byte[] expected = {76, (byte) 150, 27, (byte) 255, 0, 18, 124, 1, (byte) 227};
        Bitmap bitmap = new Bitmap(3, 3, 16, Bitmap.FORMAT_RGBA_8888);
        for (int i = 0; i < 48; ++i) bitmap.pixels.put(i, (byte) 0xEE);
        for (int i = 0; i < 9; ++i)
            for (int b = 0; b < 4; ++b) bitmap.pixels.put((i / 3) * 16 + (i % 3) * 4 + b, (byte) rgba[i][b]);
        byte[] gray = new byte[9];
        Arrays.fill(gray, (byte) 99);
        check(Vexilon.BitmapARGBToGrayscaleArray(bitmap, gray), "RGBA bitmap converts");
        check(Arrays.equals(expected, gray), "all nine pixels row by row: " + Arrays.toString(gray));
        checkEquals(0, bitmap.lockCount, "pixels unlocked");

        Object[][] refused = { // what, bitmap, array
            {"RGB_565 bitmap", new Bitmap(3, 3, 6, Bitmap.FORMAT_RGB_565), new byte[9]},
            {"array shorter than the pixels", bitmap, new byte[8]},
            {"stride shorter than a row", new Bitmap(3, 3, 11, Bitmap.FORMAT_RGBA_8888), new byte[9]},
            {"empty bitmap", new Bitmap(0, 3, 0, Bitmap.FORMAT_RGBA_8888), new byte[9]},
            {"null bitmap", null, new byte[9]},
            {"null array", bitmap, null},
        };
        for (Object[] row : refused) {
            byte[] array = (byte[]) row[2];
            if (array != null) Arrays.fill(array, (byte) 99);
            check(!Vexilon.BitmapARGBToGrayscaleArray((Bitmap) row[1], array), row[0] + " refused");
            if (array != null) {
                byte[] untouched = new byte[array.length];
                Arrays.fill(untouched, (byte) 99);
                check(Arrays.equals(untouched, array), row[0] + " leaves the array untouched");
            }
            if (row[1] != null) checkEquals(0, ((Bitmap) row[1]).lockCount, row[0] + " leaves the pixels unlocked");
        }
    }
}
