package plainjvm;

import com.vexilon.Vexilon;
import java.awt.image.BufferedImage;
import java.awt.image.DataBufferByte;
import java.io.File;
import java.lang.reflect.Field;
import java.lang.reflect.Method;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import javax.imageio.ImageIO;

/**
 * The bridge as an application on a desktop uses it: vexilon.jar and libvexilon_jni.so
 * in a plain JVM, with none of Android's libraries in the process. Reads a PNG, decodes
 * it synchronously and asynchronously, and has a callback without onDecoded refused.
 * Arguments: the PNG, the text it holds, and "--bitmap" when the class
 * android.graphics.Bitmap is on the class path: the bridge, which has no bitmap
 * functions here, must then refuse every bitmap and leave the array alone. Exits 1
 * after printing every failed check.
 */
public final class PlainJvmTest {
    private static final List<String> failures = new ArrayList<>();
    private static int checks;

    private static void check(boolean condition, String what) {
        ++checks;
        if (!condition) failures.add(what);
    }

    private static void checkEquals(Object expected, Object actual, String what) {
        check(expected == null ? actual == null : expected.equals(actual),
              what + ": expected <" + expected + "> got <" + actual + ">");
    }

    /** The image as 8-bit grey pixels, row after row. */
    private static Vexilon.VXImage readGray(String path) throws Exception {
        BufferedImage source = ImageIO.read(new File(path));
        BufferedImage gray = new BufferedImage(source.getWidth(), source.getHeight(), BufferedImage.TYPE_BYTE_GRAY);
        gray.getGraphics().drawImage(source, 0, 0, null);
        byte[] pixels = ((DataBufferByte) gray.getRaster().getDataBuffer()).getData();
        return new Vexilon.VXImage(pixels, gray.getWidth(), gray.getHeight());
    }

    /** Receives the results of one asynchronous request. */
    public static final class Receiver {
        final CountDownLatch done = new CountDownLatch(1);
        volatile Vexilon.Result[] results;
        volatile Vexilon.VXImage image;
        volatile Thread thread;

        public void onDecoded(Vexilon.Result[] results, Vexilon.VXImage image) {
            this.results = results;
            this.image = image;
            this.thread = Thread.currentThread();
            done.countDown();
        }
    }

    private static String onlyText(Vexilon.Result[] results) {
        if (results == null) return "no result array";
        if (results.length != 1) return results.length + " results";
        return results[0].barcodeType + ": " + results[0].textualData;
    }

    /** The process has loaded none of Android's libraries, nor the tests' stand-ins of them. */
    private static void nothingOfAndroidLoaded() throws Exception {
        List<String> android = new ArrayList<>();
        for (String line : Files.readAllLines(Paths.get("/proc/self/maps")))
            if (line.contains("liblog.so") || line.contains("libjnigraphics.so") || line.contains("/jni-host/"))
                android.add(line);
        check(android.isEmpty(), "nothing of Android in the process: " + android);
    }

    private static void decodes(String png, String text) throws Exception {
        Vexilon.Config config = Vexilon.Initialize();
        check(config != null, "Initialize gives a configuration");
        if (config == null) return;
        Vexilon.VXImage image = readGray(png);
        String expected = "Code128: " + text;
        checkEquals(expected, onlyText(Vexilon.DecodeImage(config, image)), "synchronous decode");

        Receiver receiver = new Receiver();
        checkEquals(0, Vexilon.DecodeImageAsync(config, image, receiver), "asynchronous request accepted");
        check(receiver.done.await(2, TimeUnit.MINUTES), "onDecoded called");
        checkEquals(expected, onlyText(receiver.results), "asynchronous decode");
        check(receiver.image == image, "onDecoded receives the submitted image");
        check(receiver.thread != null && receiver.thread != Thread.currentThread(),
              "onDecoded runs on a worker thread");

        // An object without onDecoded could never receive results: refused at once.
        Runnable noOnDecoded = () -> {};
        checkEquals(-1, Vexilon.DecodeImageAsync(config, image, noOnDecoded), "a callback without onDecoded");

    }

    private static void bitmapsRefused() throws Exception {
        Class<?> bitmapClass = Class.forName("android.graphics.Bitmap");
        Object bitmap = bitmapClass.getConstructor(int.class, int.class, int.class, int.class).newInstance(2, 2, 8, 1);
        byte[] gray = {7, 7, 7, 7};
        Method convert = Vexilon.class.getMethod("BitmapARGBToGrayscaleArray", bitmapClass, byte[].class);
        checkEquals(false, convert.invoke(null, bitmap, gray), "an RGBA_8888 bitmap without the bitmap functions");
        checkEquals("[7, 7, 7, 7]", java.util.Arrays.toString(gray), "the array untouched");
        Field lockCount = bitmapClass.getField("lockCount");
        checkEquals(0, lockCount.getInt(bitmap), "the bitmap left unlocked");
    }

    public static void main(String[] args) throws Exception {
        // Loads the bridge.
        String version = Vexilon.GetLibVersion();
        check(version != null && !version.isEmpty(), "a library version");
        nothingOfAndroidLoaded();
        decodes(args[0], args[1]);
        if (args.length > 2 && args[2].equals("--bitmap")) bitmapsRefused();
        if (!failures.isEmpty()) {
            for (String f : failures) System.out.println("FAIL: " + f);
            System.out.println(failures.size() + " of " + checks + " checks failed");
            System.exit(1);
        }
        System.out.println("jni plain JVM: " + checks + " checks passed");
    }
}
