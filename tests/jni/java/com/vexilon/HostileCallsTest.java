package com.vexilon;

import static com.vexilon.Checks.check;
import static com.vexilon.Checks.checkEquals;
import static com.vexilon.Checks.checkNothingPending;
import static com.vexilon.Checks.finish;
import static com.vexilon.Checks.readPgm;

import android.graphics.Bitmap;
import android.media.Image;
import java.io.ByteArrayOutputStream;
import java.io.PrintStream;
import java.lang.reflect.Field;
import java.nio.ByteBuffer;
import java.util.Arrays;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.function.Predicate;

/**
 * Every native method of Vexilon called the way a careless or hostile caller would:
 * nulls, empty and short arrays, negative and huge sizes, sizes whose product wraps
 * in 32 bits, enumeration constants carrying numbers no enumeration holds, handles
 * nobody registered, text no option name has, callbacks that throw errors or declare
 * onDecoded wrongly. Run with -Xcheck:jni: each call must answer with its documented
 * failure value (or, where the input is merely odd, answer normally), never throw,
 * never crash the VM and never make the checker warn. Argument: the folder of the
 * rendered test images. Exits 1 after printing every failed check.
 */
public final class HostileCallsTest {
    private static String imageDir;

    public static void main(String[] args) throws Exception {
        imageDir = args.length > 0 ? args[0] : ".";
        Vexilon.SetGlobalOption(0, 4);
        initializeAndVersion();
        decodeImage();
        configurationValuesOutOfRange();
        customOptions();
        globalOptionsAndBusyState();
        decodeImageAsync();
        asyncCallbacks();
        bitmapConversion();
        finish("jni hostile calls");
    }

    // ---------------------------------------------------------------- helpers

    interface NativeCall {
        Object run() throws Exception;
    }

    /** A callback for either kind of image that ignores what it receives. */
    static final class IgnoringCallback {
        public void onDecoded(Vexilon.Result[] results, Vexilon.VXImage image) {}

        public void onDecoded(Vexilon.Result[] results, Image image) {}
    }

    /** Any result array, empty or not: the call answered. */
    private static final Predicate<Object> ANY_RESULTS = r -> r instanceof Vexilon.Result[];

    /**
     * Runs one call and compares its answer: expected is the value itself (boxed), or a
     * predicate over the answer. A Java exception out of a native method fails the row.
     */
    @SuppressWarnings("unchecked")
    private static void answers(String method, String what, Object expected, NativeCall call) {
        String name = method + ": " + what;
        Object actual;
        try {
            actual = call.run();
        } catch (Throwable t) {
            check(false, name + ": threw " + t);
            return;
        }
        if (expected instanceof Predicate)
            check(((Predicate<Object>) expected).test(actual), name + ": unexpected answer " + describe(actual));
        else
            checkEquals(expected, actual, name);
    }

    private static String describe(Object o) {
        if (o instanceof Object[]) return Arrays.deepToString((Object[]) o);
        return String.valueOf(o);
    }

    private static Vexilon.Config unregistered(int handle) {
        Vexilon.Config c = Vexilon.Initialize();
        c.handle = handle;
        return c;
    }

    // Handles are issued counting up from 1, a few hundred in this process: none of these.
    private static final int[] UNREGISTERED_HANDLES = {0, -1, Integer.MIN_VALUE, Integer.MAX_VALUE, 1 << 20};

    /** Runs body while the enumeration constant carries another native number. */
    private static void withNumber(Enum<?> constant, int number, Runnable body) throws Exception {
        Field value = constant.getDeclaringClass().getField("value");
        value.setAccessible(true);
        int old = value.getInt(constant);
        value.setInt(constant, number);
        try {
            body.run();
        } finally {
            value.setInt(constant, old);
        }
    }

    // ---------------------------------------------------------------- Initialize, GetLibVersion

    private static void initializeAndVersion() {
        // Many configurations: each answers with a fresh handle and a filled tree.
        int previous = Integer.MIN_VALUE;
        boolean fresh = true;
        for (int i = 0; i < 200; ++i) {
            Vexilon.Config c = Vexilon.Initialize();
            if (c == null || c.handle == previous || c.Dotcode == null || c.decodingSpeed == null) fresh = false;
            if (c != null) previous = c.handle;
        }
        check(fresh, "Initialize: 200 configurations, each new and filled");
        answers("GetLibVersion", "after many configurations", "1.2.6.0", Vexilon::GetLibVersion);
    }

    // ---------------------------------------------------------------- DecodeImage

    private static void decodeImage() throws Exception {
        Vexilon.Config c = Vexilon.Initialize();
        for (int handle : UNREGISTERED_HANDLES)
            answers("DecodeImage", "unregistered handle " + handle, null,
                    () -> Vexilon.DecodeImage(unregistered(handle), new Vexilon.VXImage(new byte[100], 10, 10)));

        Object[][] images = { // what, image, expected answer
            {"empty image and array", new Vexilon.VXImage(new byte[0], 0, 0), null},
            {"empty array for a 1 x 1 image", new Vexilon.VXImage(new byte[0], 1, 1), null},
            {"both sides negative, product 1", new Vexilon.VXImage(new byte[1], -1, -1), null},
            {"width negative, height 0", new Vexilon.VXImage(new byte[1], -1, 0), null},
            {"width Integer.MAX_VALUE", new Vexilon.VXImage(new byte[100], Integer.MAX_VALUE, 1), null},
            {"height Integer.MIN_VALUE", new Vexilon.VXImage(new byte[100], 10, Integer.MIN_VALUE), null},
            // 65537 x 65537 wraps to 131073 in 32 bits: an array of exactly that size.
            {"product wrapping to the array's length", new Vexilon.VXImage(new byte[131073], 65537, 65537), null},
            // Both negative with a positive wrapped product equal to the array length.
            {"negative sides, positive product", new Vexilon.VXImage(new byte[65536], -256, -256), null},
            // Odd but valid: the answer is an array.
            {"1 x 1 image", new Vexilon.VXImage(new byte[1], 1, 1), ANY_RESULTS},
            {"one pixel high, wide", new Vexilon.VXImage(new byte[5000], 5000, 1), ANY_RESULTS},
            {"one pixel wide, high", new Vexilon.VXImage(new byte[5000], 1, 5000), ANY_RESULTS},
            {"array longer than the image", new Vexilon.VXImage(new byte[1000], 10, 10), ANY_RESULTS},
        };
        for (Object[] row : images)
            answers("DecodeImage", (String) row[0], row[2], () -> Vexilon.DecodeImage(c, (Vexilon.VXImage) row[1]));

        // A subclass of VXImage is still a VXImage; a configuration subclass still a Config.
        Vexilon.VXImage sub = new Vexilon.VXImage(new byte[64 * 64], 64, 64) {};
        answers("DecodeImage", "anonymous VXImage subclass", ANY_RESULTS, () -> Vexilon.DecodeImage(c, sub));
        HostSupport.takeLog();
    }

    /** Configuration values no caller should set, read on every call that takes the configuration. */
    private static void configurationValuesOutOfRange() throws Exception {
        Vexilon.VXImage code128 = readPgm(imageDir + "/code128-gs1.pgm");
        Predicate<Object> readsIt = r -> r instanceof Vexilon.Result[] && ((Vexilon.Result[]) r).length >= 1;

        // Enumeration constants carrying numbers outside every enumeration.
        Object[][] enums = { // native field, constant the configuration holds
            {"decodingSpeed", Vexilon.DecodingSpeed.Slow},
            {"formattingType", Vexilon.FormattingType.GS1Only},
            {"Msi.checksumType", Vexilon.MsiChecksumType.Mod11},
            {"Code39.checksumType", Vexilon.Code39ChecksumType.Mod43},
            {"Code11.checksumType", Vexilon.Code11ChecksumType.TwoDigits},
            {"Interleaved25.checksumType", Vexilon.StandardChecksumType.Mod10},
        };
        for (Object[] row : enums) {
            for (int number : new int[] {-1, 3, 7, 99, Integer.MIN_VALUE, Integer.MAX_VALUE}) {
                Vexilon.Config c = Vexilon.Initialize();
                c.decodingSpeed = Vexilon.DecodingSpeed.Slow;
                c.formattingType = Vexilon.FormattingType.GS1Only;
                c.Msi.checksumType = Vexilon.MsiChecksumType.Mod11;
                c.Code39.checksumType = Vexilon.Code39ChecksumType.Mod43;
                c.Code11.checksumType = Vexilon.Code11ChecksumType.TwoDigits;
                c.Interleaved25.checksumType = Vexilon.StandardChecksumType.Mod10;
                String what = row[0] + " numbered " + number;
                withNumber((Enum<?>) row[1], number, () -> {
                    answers("DecodeImage", what, ANY_RESULTS, () -> Vexilon.DecodeImage(c, code128));
                    answers("DecodeImageAsync", what, 0,
                            () -> Vexilon.DecodeImageAsync(c, code128, new IgnoringCallback()));
                    answers("GetCustomOption", what, -1, () -> Vexilon.GetCustomOption(c, "x"));
                    // The forged number did reach the native configuration.
                    String mapped = HostSupport.nativeConfig(c.handle);
                    check(mapped != null && ("\n" + mapped + "\n").contains("\n" + row[0] + "=" + number + "\n"),
                          what + ": forged number mapped natively");
                });
                checkNothingPending(what);
            }
        }

        // Numbers and floats at their limits in every kind of field.
        Object[][] values = { // what, edit
            {"maximumResultsCount MAX", (java.util.function.Consumer<Vexilon.Config>) c -> c.maximumResultsCount = Integer.MAX_VALUE},
            {"maximumResultsCount MIN", (java.util.function.Consumer<Vexilon.Config>) c -> c.maximumResultsCount = Integer.MIN_VALUE},
            {"maximumResultsCount 0", (java.util.function.Consumer<Vexilon.Config>) c -> c.maximumResultsCount = 0},
            {"duplicatesDelayMs MAX", (java.util.function.Consumer<Vexilon.Config>) c -> c.duplicatesDelayMs = Integer.MAX_VALUE},
            {"duplicatesDelayMs MIN", (java.util.function.Consumer<Vexilon.Config>) c -> c.duplicatesDelayMs = Integer.MIN_VALUE},
            {"expectedCount MAX everywhere", (java.util.function.Consumer<Vexilon.Config>) c -> {
                c.Code128.expectedCount = Integer.MAX_VALUE;
                c.QR.expectedCount = Integer.MAX_VALUE;
                c.Aztec.expectedCount = Integer.MIN_VALUE;
            }},
            {"Code 128 lengths crossed", (java.util.function.Consumer<Vexilon.Config>) c -> {
                c.Code128.minimumLength = Integer.MAX_VALUE;
                c.Code128.maximumLength = Integer.MIN_VALUE;
            }},
            {"Code 128 lengths negative", (java.util.function.Consumer<Vexilon.Config>) c -> {
                c.Code128.minimumLength = -5;
                c.Code128.maximumLength = -1;
            }},
            {"region NaN", (java.util.function.Consumer<Vexilon.Config>) c ->
                c.regionOfInterest = new Vexilon.VXRect(Float.NaN, Float.NaN, Float.NaN, Float.NaN)},
            {"region infinite", (java.util.function.Consumer<Vexilon.Config>) c ->
                c.regionOfInterest = new Vexilon.VXRect(Float.NEGATIVE_INFINITY, Float.POSITIVE_INFINITY,
                                                        Float.POSITIVE_INFINITY, Float.NEGATIVE_INFINITY)},
            {"region huge", (java.util.function.Consumer<Vexilon.Config>) c ->
                c.regionOfInterest = new Vexilon.VXRect(-Float.MAX_VALUE, Float.MAX_VALUE, Float.MAX_VALUE, 1e-45f)},
            {"character set with a NUL", (java.util.function.Consumer<Vexilon.Config>) c -> c.encodingCharacterSet = "UTF-8\u0000x"},
            {"character set a lone surrogate", (java.util.function.Consumer<Vexilon.Config>) c -> c.encodingCharacterSet = "\uD800"},
            {"character set 100000 characters", (java.util.function.Consumer<Vexilon.Config>) c -> {
                char[] name = new char[100_000];
                Arrays.fill(name, 'A');
                c.encodingCharacterSet = new String(name);
            }},
            {"every sub-configuration null", (java.util.function.Consumer<Vexilon.Config>) c -> {
                try {
                    for (Field f : Vexilon.Config.class.getFields())
                        if (Vexilon.SpecificConfig.class.isAssignableFrom(f.getType())) f.set(c, null);
                } catch (IllegalAccessException e) {
                    throw new IllegalStateException(e);
                }
            }},
        };
        for (Object[] row : values) {
            Vexilon.Config c = Vexilon.Initialize();
            @SuppressWarnings("unchecked")
            java.util.function.Consumer<Vexilon.Config> edit = (java.util.function.Consumer<Vexilon.Config>) row[1];
            edit.accept(c);
            answers("DecodeImage", (String) row[0], ANY_RESULTS, () -> Vexilon.DecodeImage(c, code128));
        }
        // The limits leave the reading intact where they do not restrict it.
        Vexilon.Config wide = Vexilon.Initialize();
        wide.maximumResultsCount = Integer.MAX_VALUE;
        wide.Code128.maximumLength = Integer.MAX_VALUE;
        answers("DecodeImage", "largest result count and length", readsIt, () -> Vexilon.DecodeImage(wide, code128));
        HostSupport.takeLog();
    }

    // ---------------------------------------------------------------- custom options

    private static void customOptions() {
        Vexilon.Config c = Vexilon.Initialize();
        for (int handle : UNREGISTERED_HANDLES) {
            Vexilon.Config u = unregistered(handle);
            answers("SetCustomOption", "unregistered handle " + handle, null, () -> {
                Vexilon.SetCustomOption(u, "k", 1);
                return null;
            });
            answers("GetCustomOption", "unregistered handle " + handle, -1, () -> Vexilon.GetCustomOption(u, "k"));
        }
        answers("SetCustomOption", "null configuration and name", null, () -> {
            Vexilon.SetCustomOption(null, null, 5);
            return null;
        });
        answers("GetCustomOption", "null configuration", -1, () -> Vexilon.GetCustomOption(null, "k"));
        answers("GetCustomOption", "null configuration and name", -1, () -> Vexilon.GetCustomOption(null, null));

        char[] longName = new char[200_000];
        Arrays.fill(longName, 'n');
        Object[][] names = { // what, name, value
            {"value MIN", "min", Integer.MIN_VALUE},
            {"value MAX", "max", Integer.MAX_VALUE},
            {"name with a NUL inside", "a\u0000b", 11},
            {"name a lone surrogate", "\uDC00", 12},
            {"name with a four-byte character", "\uD83D\uDE00", 13},
            {"name of 200000 characters", new String(longName), 14},
        };
        for (Object[] row : names) {
            String name = (String) row[1];
            int value = (Integer) row[2];
            Vexilon.SetCustomOption(c, name, value);
            answers("GetCustomOption", (String) row[0], value, () -> Vexilon.GetCustomOption(c, name));
        }
        // A NUL ends no name early: "a" alone was never set.
        answers("GetCustomOption", "the part of a name before its NUL", -1, () -> Vexilon.GetCustomOption(c, "a"));
    }

    // ---------------------------------------------------------------- global options

    private static void globalOptionsAndBusyState() {
        int[] before = new int[4];
        for (int o = 0; o < 4; ++o) before[o] = Vexilon.GetGlobalOption(o);
        int[] options = {-1, 4, 5, Integer.MIN_VALUE, Integer.MAX_VALUE};
        for (int option : options) {
            answers("SetGlobalOption", "option " + option, -1, () -> Vexilon.SetGlobalOption(option, 1));
            answers("GetGlobalOption", "option " + option, 0, () -> Vexilon.GetGlobalOption(option));
        }
        int[][] refused = { // option, value
            {0, -1}, {0, Integer.MIN_VALUE}, {0, Integer.MAX_VALUE}, {0, 65},
            {1, 0}, {1, Integer.MAX_VALUE},
            {2, -1}, {2, Integer.MIN_VALUE}, {2, Integer.MAX_VALUE},
            {3, Integer.MIN_VALUE},
        };
        for (int[] row : refused)
            answers("SetGlobalOption", "option " + row[0] + " value " + row[1], -1,
                    () -> Vexilon.SetGlobalOption(row[0], row[1]));
        for (int o = 0; o < 4; ++o) {
            final int option = o;
            answers("GetGlobalOption", "option " + o + " after refused values", before[o],
                    () -> Vexilon.GetGlobalOption(option));
        }
        answers("IsDecoderBusy", "after refused options", false, Vexilon::IsDecoderBusy);
    }

    // ---------------------------------------------------------------- DecodeImageAsync

    /** A camera frame of the given size over one plane. */
    private static SurfaceImage camera(int width, int height, Image.Plane plane) {
        return new SurfaceImage(width, height, new Image.Plane[] {plane}, false);
    }

    /** A luminance plane whose getBuffer throws, as a plane of a recycled frame may. */
    static final class ThrowingPlane extends SurfaceImage.LumaPlane {
        ThrowingPlane(ByteBuffer buffer, int rowStride) {
            super(buffer, rowStride);
        }

        @Override
        public ByteBuffer getBuffer() {
            throw new IllegalStateException("no buffer");
        }
    }

    private static void decodeImageAsync() throws Exception {
        Vexilon.Config c = Vexilon.Initialize();
        // A callback the bridge can use: every refusal below is for the frame or the
        // configuration alone.
        Object callback = new IgnoringCallback();
        for (int handle : UNREGISTERED_HANDLES)
            answers("DecodeImageAsync", "unregistered handle " + handle, -1,
                    () -> Vexilon.DecodeImageAsync(unregistered(handle), new Vexilon.VXImage(new byte[100], 10, 10), callback));

        ByteBuffer sixteen = ByteBuffer.allocateDirect(16);
        ByteBuffer big = ByteBuffer.allocateDirect(64 * 64);
        Object[][] images = { // what, image
            {"null everything", null},
            {"grey product wrapping to the array's length", new Vexilon.VXImage(new byte[131073], 65537, 65537)},
            {"grey negative sides, positive product", new Vexilon.VXImage(new byte[65536], -256, -256)},
            {"grey empty array", new Vexilon.VXImage(new byte[0], 0, 0)},
            {"grey width Integer.MAX_VALUE", new Vexilon.VXImage(new byte[100], Integer.MAX_VALUE, 1)},
            {"camera negative width", camera(-16, 1, new SurfaceImage.LumaPlane(sixteen, 16))},
            {"camera negative height", camera(16, -1, new SurfaceImage.LumaPlane(sixteen, 16))},
            {"camera negative row stride", camera(4, 4, new SurfaceImage.LumaPlane(sixteen, -4))},
            {"camera width Integer.MAX_VALUE", camera(Integer.MAX_VALUE, 1, new SurfaceImage.LumaPlane(sixteen, 16))},
            {"camera height Integer.MAX_VALUE", camera(1, Integer.MAX_VALUE, new SurfaceImage.LumaPlane(sixteen, 1))},
            // 65536 x 65536 + 16 wraps to 16 in 32 bits: the buffer's capacity.
            {"camera stride product wrapping to the buffer", camera(16, 65537, new SurfaceImage.LumaPlane(sixteen, 65536))},
            {"camera row stride Integer.MAX_VALUE", camera(16, 2, new SurfaceImage.LumaPlane(sixteen, Integer.MAX_VALUE))},
            {"camera empty buffer", camera(1, 1, new SurfaceImage.LumaPlane(ByteBuffer.allocateDirect(0), 1))},
            {"camera getBuffer throws", camera(64, 64, new ThrowingPlane(big, 64))},
        };
        HostSupport.takeLog();
        // The rows below are refused for their values alone: the same frame with sound
        // values is accepted.
        answers("DecodeImageAsync", "camera frame with sound values", 0,
                () -> Vexilon.DecodeImageAsync(c, camera(64, 64, new SurfaceImage.LumaPlane(big, 64)), callback));
        checkNothingPending("camera frame with sound values");
        for (Object[] row : images)
            answers("DecodeImageAsync", (String) row[0], -1, () -> Vexilon.DecodeImageAsync(c, row[1], callback));
        answers("DecodeImageAsync", "null configuration, image and callback", -1,
                () -> Vexilon.DecodeImageAsync(null, null, null));
        answers("DecodeImageAsync", "an array as the image", -1,
                () -> Vexilon.DecodeImageAsync(c, new byte[100], callback));
        answers("DecodeImageAsync", "a class as the image", -1,
                () -> Vexilon.DecodeImageAsync(c, Vexilon.VXImage.class, callback));
        checkNothingPending("refused frames");
        HostSupport.takeLog();
    }

    /** Callbacks that throw errors or declare onDecoded in ways the bridge cannot call. */
    static final class ErrorCallback {
        final AtomicInteger calls = new AtomicInteger();

        public void onDecoded(Vexilon.Result[] results, Vexilon.VXImage image) {
            calls.incrementAndGet();
            throw new StackOverflowError("error thrown by the hostile callback");
        }
    }

    static final class StaticCallback {
        static final AtomicInteger calls = new AtomicInteger();

        public static void onDecoded(Vexilon.Result[] results, Vexilon.VXImage image) {
            calls.incrementAndGet();
        }
    }

    static final class WrongReturnCallback {
        final AtomicInteger calls = new AtomicInteger();

        public int onDecoded(Vexilon.Result[] results, Vexilon.VXImage image) {
            return calls.incrementAndGet();
        }
    }

    static final class PrivateCallback {
        final AtomicInteger calls = new AtomicInteger();

        @SuppressWarnings("unused")
        private void onDecoded(Vexilon.Result[] results, Vexilon.VXImage image) {
            calls.incrementAndGet();
        }
    }

    private static void asyncCallbacks() throws Exception {
        Vexilon.Config c = Vexilon.Initialize();
        Vexilon.VXImage gray = readPgm(imageDir + "/code128-gs1.pgm");
        ErrorCallback error = new ErrorCallback();
        WrongReturnCallback wrongReturn = new WrongReturnCallback();
        PrivateCallback privateMethod = new PrivateCallback();
        PrintStream stderr = System.err;
        ByteArrayOutputStream reported = new ByteArrayOutputStream();
        System.setErr(new PrintStream(reported, true, "UTF-8"));
        try {
            for (Object cb : new Object[] {error, privateMethod}) {
                long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(60);
                int answer;
                while ((answer = Vexilon.DecodeImageAsync(c, gray, cb)) != 0 && System.nanoTime() < deadline)
                    Thread.sleep(1);
                checkEquals(0, answer, "DecodeImageAsync: callback " + cb.getClass().getSimpleName() + " accepted");
                checkNothingPending("callback " + cb.getClass().getSimpleName());
            }
        } finally {
            System.setErr(stderr);
        }
        checkEquals(1, error.calls.get(), "onDecoded throwing an Error: called once");
        check(reported.toString("UTF-8").contains("error thrown by the hostile callback"),
              "the Error thrown by onDecoded is reported");
        checkEquals(1, privateMethod.calls.get(), "a private onDecoded is still the callback's method");
        // Only an instance method returning void is onDecoded: a callback without one is
        // refused when the frame is submitted.
        Object[] unusable = {new StaticCallback(), wrongReturn, "a string", new int[0], StaticCallback.class};
        for (Object cb : unusable) {
            answers("DecodeImageAsync", "callback " + cb.getClass().getSimpleName(), -1,
                    () -> Vexilon.DecodeImageAsync(c, gray, cb));
            checkNothingPending("callback " + cb.getClass().getSimpleName());
        }
        checkEquals(0, StaticCallback.calls.get(), "a static onDecoded is never called");
        checkEquals(0, wrongReturn.calls.get(), "an onDecoded returning int is never called");
        // The decoder keeps working after all of them.
        answers("DecodeImage", "after hostile callbacks", (Predicate<Object>) r -> r instanceof Vexilon.Result[]
                && ((Vexilon.Result[]) r).length == 1, () -> Vexilon.DecodeImage(c, gray));
        HostSupport.takeLog();
    }

    // ---------------------------------------------------------------- bitmaps

    private static void bitmapConversion() {
        Object[][] refused = { // what, bitmap, array
            {"empty array", new Bitmap(1, 1, 4, Bitmap.FORMAT_RGBA_8888), new byte[0]},
            {"negative width", new Bitmap(-1, 1, 4, Bitmap.FORMAT_RGBA_8888), new byte[4]},
            {"negative height", new Bitmap(1, -1, 4, Bitmap.FORMAT_RGBA_8888), new byte[4]},
            {"negative stride", new Bitmap(1, 1, -4, Bitmap.FORMAT_RGBA_8888), new byte[4]},
            {"both sides negative", new Bitmap(-2, -2, 8, Bitmap.FORMAT_RGBA_8888), new byte[4]},
            {"unknown format number", new Bitmap(1, 1, 4, 99), new byte[4]},
            {"negative format number", new Bitmap(1, 1, 4, -1), new byte[4]},
            // Four bytes a pixel make 2^32 bytes a row: 0 when counted in 32 bits.
            {"row of 2^30 pixels", new Bitmap(1 << 30, 1, 4, Bitmap.FORMAT_RGBA_8888), new byte[4]},
        };
        for (Object[] row : refused) {
            Bitmap bitmap = (Bitmap) row[1];
            byte[] array = (byte[]) row[2];
            answers("BitmapARGBToGrayscaleArray", (String) row[0], false,
                    () -> Vexilon.BitmapARGBToGrayscaleArray(bitmap, array));
            checkEquals(0, bitmap.lockCount, row[0] + " leaves the pixels unlocked");
        }
        // An array longer than the pixels: the pixels are written, the rest stays.
        Bitmap one = new Bitmap(1, 1, 4, Bitmap.FORMAT_RGBA_8888);
        for (int i = 0; i < 4; ++i) one.pixels.put(i, (byte) 255);
        byte[] longer = {7, 7, 7};
        answers("BitmapARGBToGrayscaleArray", "array longer than the pixels", true,
                () -> Vexilon.BitmapARGBToGrayscaleArray(one, longer));
        check(Arrays.equals(new byte[] {(byte) 255, 7, 7}, longer), "only the pixel's byte written: " + Arrays.toString(longer));
    }
}
