package com.vexilon;

import static com.vexilon.Checks.check;
import static com.vexilon.Checks.checkEquals;
import static com.vexilon.Checks.checkNothingPending;
import static com.vexilon.Checks.finish;
import static com.vexilon.Checks.readPgm;
import static com.vexilon.Checks.waitFor;

import android.media.Image;
import java.io.ByteArrayOutputStream;
import java.io.PrintStream;
import java.lang.ref.WeakReference;
import java.nio.ByteBuffer;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicInteger;

/**
 * Asynchronous decoding in a real JVM (run with -Xcheck:jni, where a JNI call over a
 * pending exception or a growing number of local references is reported): frames
 * queued with DecodeImageAsync come back through onDecoded on a worker thread, once per
 * accepted request, with the results and the submitted image. Argument: the folder of
 * the rendered test images. Exits 1 after printing every failed check.
 */
public final class AsyncDecodingTest {
    private static String imageDir;

    private static final String CODE128_TEXT = "010950110153000310AB1\u001d21XY9";

    public static void main(String[] args) throws Exception {
        imageDir = args.length > 0 ? args[0] : ".";
        Vexilon.SetGlobalOption(0, 4);
        deliversGrayAndCameraFrames();
        refusedRequestsLeaveNothingBehind();
        busyDecoderRefuses();
        callbackDecodingSynchronously();
        callbackThatThrows();
        callbacksWithoutTheMatchingMethod();
        manyFramesWithManyExtras();
        globalReferencesAreReleased();
        finish("jni async");
    }

    // ---------------------------------------------------------------- helpers

    /** The images side by side on white, each with a margin of its own. */
    private static Vexilon.VXImage sideBySide(Vexilon.VXImage... images) {
        int margin = 16, width = margin, height = 0;
        for (Vexilon.VXImage i : images) {
            width += i.width + margin;
            height = Math.max(height, i.height + 2 * margin);
        }
        byte[] pixels = new byte[width * height];
        Arrays.fill(pixels, (byte) 255);
        int left = margin;
        for (Vexilon.VXImage i : images) {
            for (int y = 0; y < i.height; ++y)
                System.arraycopy(i.pixels, y * i.width, pixels, (y + margin) * width + left, i.width);
            left += i.width + margin;
        }
        return new Vexilon.VXImage(pixels, width, height);
    }

    private static List<String> texts(Vexilon.Result[] results) {
        List<String> out = new ArrayList<>();
        if (results != null)
            for (Vexilon.Result r : results) out.add(r == null ? null : r.textualData);
        out.sort(null);
        return out;
    }

    private static int extras(Vexilon.Result[] results) {
        int n = 0;
        if (results != null)
            for (Vexilon.Result r : results) n += r.extra == null ? 0 : r.extra.length;
        return n;
    }

    /** Whether the garbage collector reclaims every object referred to, within two minutes. */
    private static boolean allCollected(List<WeakReference<Object>> held) throws InterruptedException {
        return waitFor(() -> {
            System.gc();
            for (WeakReference<Object> ref : held)
                if (ref.get() != null) return false;
            return true;
        });
    }

    /** Submits until the decoder accepts (it refuses while it is busy). */
    private static void submit(Vexilon.Config c, Object image, Object callback) throws InterruptedException {
        long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(120);
        while (Vexilon.DecodeImageAsync(c, image, callback) != 0) {
            if (System.nanoTime() > deadline) {
                check(false, "a request was refused for two minutes");
                return;
            }
            Thread.sleep(1);
        }
    }

    /** One call of onDecoded as a callback saw it. */
    static final class Call {
        final Vexilon.Result[] results;
        final Object image;
        final Thread thread;
        final boolean grayMethod;

        Call(Vexilon.Result[] results, Object image, boolean grayMethod) {
            this.results = results;
            this.image = image;
            this.thread = Thread.currentThread();
            this.grayMethod = grayMethod;
        }
    }

    /** Records every call of onDecoded. */
    static class Recorder {
        final List<Call> calls = new ArrayList<>();

        synchronized int count() {
            return calls.size();
        }

        synchronized void record(Call call) {
            calls.add(call);
        }
    }

    /** Declares only the grey-image signature. */
    static class GrayCallback extends Recorder {
        public void onDecoded(Vexilon.Result[] results, Vexilon.VXImage image) {
            record(new Call(results, image, true));
        }
    }

    /** Declares only the camera-image signature. */
    static final class CameraCallback extends Recorder {
        public void onDecoded(Vexilon.Result[] results, Image image) {
            record(new Call(results, image, false));
        }
    }

    /** Declares both signatures: the submitted image picks the one. */
    static final class BothCallback extends GrayCallback {
        public void onDecoded(Vexilon.Result[] results, Image image) {
            record(new Call(results, image, false));
        }
    }

    /** Has the name of the grey image class but is not one: never read as a frame. */
    static final class VXImage {
        public byte[] pixels = new byte[64 * 64];
        public int width = 64;
        public int height = 64;
    }

    private static Call onlyCall(Recorder callback, String what) throws InterruptedException {
        boolean one = waitFor(() -> callback.count() >= 1);
        checkNothingPending(what);
        check(one && callback.count() == 1, what + ": exactly one onDecoded, got " + callback.count());
        return callback.count() == 0 ? null : callback.calls.get(0);
    }

    // ---------------------------------------------------------------- tests

    private static void deliversGrayAndCameraFrames() throws Exception {
        Vexilon.Config c = Vexilon.Initialize();
        Vexilon.VXImage gray = readPgm(imageDir + "/code128-gs1.pgm");
        // Rows 37 bytes apart more than the width, with bars between them that would
        // spoil the symbol if the bridge read a row through them.
        SurfaceImage camera = SurfaceImage.of(gray, gray.width + 37);
        Vexilon.VXImage blank = new Vexilon.VXImage(new byte[200 * 100], 200, 100);

        Object[][] cases = { // what, image, callback, expected texts, gray method expected
            {"grey image", gray, new GrayCallback(), Arrays.asList(CODE128_TEXT), true},
            {"camera image", camera, new CameraCallback(), Arrays.asList(CODE128_TEXT), false},
            {"grey image, both signatures", gray, new BothCallback(), Arrays.asList(CODE128_TEXT), true},
            {"camera image, both signatures", camera, new BothCallback(), Arrays.asList(CODE128_TEXT), false},
            {"blank grey image", blank, new GrayCallback(), Arrays.asList(), true},
        };
        for (Object[] row : cases) {
            String what = (String) row[0];
            Recorder callback = (Recorder) row[2];
            checkEquals(0, Vexilon.DecodeImageAsync(c, row[1], callback), what + " accepted");
            Call call = onlyCall(callback, what);
            if (call == null) continue;
            check(call.results != null, what + ": a result array, never null");
            checkEquals(row[3], texts(call.results), what + " results");
            check(call.image == row[1], what + ": the submitted image comes back");
            checkEquals(row[4], call.grayMethod, what + ": onDecoded for the submitted kind of image");
            check(call.thread != Thread.currentThread(), what + ": called on a worker thread");
            // The VM may shut down while a request is in flight.
            check(call.thread.isDaemon(), what + ": the worker is attached as a daemon");
        }
    }

    private static void refusedRequestsLeaveNothingBehind() throws Exception {
        Vexilon.Config c = Vexilon.Initialize();
        Vexilon.Config unknown = Vexilon.Initialize();
        unknown.handle = 4242;
        Vexilon.VXImage gray = readPgm(imageDir + "/code128-gs1.pgm");
        SurfaceImage good = SurfaceImage.of(gray, gray.width);
        ByteBuffer tight = ((SurfaceImage.LumaPlane) good.getPlanes()[0]).getBuffer();
        int w = gray.width, h = gray.height;
        ByteBuffer short1 = ByteBuffer.allocateDirect(w * h - 1);
        Image.Plane[] none = new Image.Plane[0];

        GrayCallback callback = new BothCallback();
        HostSupport.takeLog();
        Object[][] cases = { // what, configuration, image, callback
            {"unregistered handle", unknown, gray, callback},
            {"null configuration", null, gray, callback},
            {"null image", c, null, callback},
            {"null callback", c, gray, null},
            {"image of another class", c, "not an image", callback},
            {"another class named VXImage", c, new VXImage(), callback},
            {"grey pixels shorter than the image", c, new Vexilon.VXImage(new byte[99], 10, 10), callback},
            {"grey image without pixels", c, new Vexilon.VXImage(null, 10, 10), callback},
            {"grey image of width 0", c, new Vexilon.VXImage(new byte[100], 0, 10), callback},
            {"camera planes null", c, new SurfaceImage(w, h, null, false), callback},
            {"camera without planes", c, new SurfaceImage(w, h, none, false), callback},
            {"camera first plane null", c, new SurfaceImage(w, h, new Image.Plane[1], false), callback},
            {"camera image closed", c, new SurfaceImage(w, h, good.getPlanes(), true), callback},
            {"camera buffer not direct", c,
             new SurfaceImage(w, h, new Image.Plane[] {new SurfaceImage.LumaPlane(ByteBuffer.wrap(gray.pixels), w)}, false),
             callback},
            {"camera buffer one byte short", c,
             new SurfaceImage(w, h, new Image.Plane[] {new SurfaceImage.LumaPlane(short1, w)}, false), callback},
            {"camera row stride below the width", c,
             new SurfaceImage(w, h, new Image.Plane[] {new SurfaceImage.LumaPlane(tight, w - 1)}, false), callback},
            {"camera height 0", c, new SurfaceImage(w, 0, good.getPlanes(), false), callback},
            {"camera buffer null", c,
             new SurfaceImage(w, h, new Image.Plane[] {new SurfaceImage.LumaPlane(null, w)}, false), callback},
            // Registered by the bridge, then refused by the engine as too large to
            // decode: the bridge takes its entries back.
            {"frame the engine refuses", c, new Vexilon.VXImage(new byte[2_200_000], 1, 2_200_000), callback},
        };
        for (Object[] row : cases)
            checkEquals(-1, Vexilon.DecodeImageAsync((Vexilon.Config) row[1], row[2], row[3]), (String) row[0]);
        checkNothingPending("refused requests");
        Thread.sleep(200);
        checkEquals(0, callback.count(), "no onDecoded for a refused request");
        checkEquals(Arrays.asList("4|jni|image planes is null"), Arrays.asList(HostSupport.takeLog()),
                    "the null planes are logged, nothing else");

        // The frame was accepted all along: the same camera image decodes.
        checkEquals(0, Vexilon.DecodeImageAsync(c, good, callback), "tightly packed camera image accepted");
        Call call = onlyCall(callback, "tightly packed camera image");
        if (call != null) checkEquals(Arrays.asList(CODE128_TEXT), texts(call.results), "tightly packed camera results");
    }

    /** Blocks in onDecoded until released. */
    static final class BlockingCallback extends GrayCallback {
        final CountDownLatch entered = new CountDownLatch(1);
        final CountDownLatch release = new CountDownLatch(1);

        @Override
        public void onDecoded(Vexilon.Result[] results, Vexilon.VXImage image) {
            super.onDecoded(results, image);
            entered.countDown();
            try {
                release.await(120, TimeUnit.SECONDS);
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
        }
    }

    private static void busyDecoderRefuses() throws Exception {
        Vexilon.Config c = Vexilon.Initialize();
        Vexilon.VXImage gray = readPgm(imageDir + "/code128-gs1.pgm");
        Vexilon.SetGlobalOption(0, 1);
        BlockingCallback first = new BlockingCallback();
        GrayCallback refused = new GrayCallback();
        checkEquals(0, Vexilon.DecodeImageAsync(c, gray, first), "first request accepted");
        // The request holds the only place from submission until its callback returns.
        checkEquals(-1, Vexilon.DecodeImageAsync(c, gray, refused), "refused while the request decodes");
        check(first.entered.await(120, TimeUnit.SECONDS), "first callback entered");
        check(Vexilon.IsDecoderBusy(), "busy while the callback runs");
        checkEquals(-1, Vexilon.DecodeImageAsync(c, gray, refused), "refused while the callback runs");
        first.release.countDown();
        checkNothingPending("after the blocking callback");
        GrayCallback later = new GrayCallback();
        checkEquals(0, Vexilon.DecodeImageAsync(c, gray, later), "accepted once the place is free");
        onlyCall(later, "request after the busy time");
        checkEquals(1, first.count(), "the first request called back once");
        checkEquals(0, refused.count(), "refused requests never called back");
        Vexilon.SetGlobalOption(0, 4);
    }

    /** Decodes the submitted image again, synchronously, inside onDecoded. */
    static final class DecodingCallback extends GrayCallback {
        final Vexilon.Config config;
        final CountDownLatch inside;
        volatile List<String> inner;

        DecodingCallback(Vexilon.Config config, CountDownLatch inside) {
            this.config = config;
            this.inside = inside;
        }

        @Override
        public void onDecoded(Vexilon.Result[] results, Vexilon.VXImage image) {
            // Every request's callback holds its place before any of them decodes.
            inside.countDown();
            try {
                inside.await(20, TimeUnit.SECONDS);
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
            inner = texts(Vexilon.DecodeImage(config, image));
            super.onDecoded(results, image);
        }
    }

    /**
     * A synchronous decode made from onDecoded runs on the place of the request being
     * delivered: with one place it would wait for itself, with two the two callbacks
     * would wait for each other. It must end in time.
     */
    private static void callbackDecodingSynchronously() throws Exception {
        Vexilon.Config c = Vexilon.Initialize();
        Vexilon.VXImage gray = readPgm(imageDir + "/code128-gs1.pgm");
        for (int limit : new int[] {1, 2}) {
            Vexilon.SetGlobalOption(0, limit);
            CountDownLatch inside = new CountDownLatch(limit);
            List<DecodingCallback> callbacks = new ArrayList<>();
            for (int i = 0; i < limit; ++i) {
                DecodingCallback callback = new DecodingCallback(c, inside);
                callbacks.add(callback);
                checkEquals(0, Vexilon.DecodeImageAsync(c, gray, callback), "limit " + limit + ": accepted");
            }
            check(waitFor(() -> callbacks.stream().allMatch(cb -> cb.count() == 1), 60),
                  "limit " + limit + ": every callback's synchronous decode ended");
            for (DecodingCallback callback : callbacks)
                checkEquals(Arrays.asList(CODE128_TEXT), callback.inner, "limit " + limit + ": decoded inside onDecoded");
            checkNothingPending("limit " + limit + ": after decoding inside onDecoded");
        }
        Vexilon.SetGlobalOption(0, 4);
    }

    /** Throws from every call. */
    static final class ThrowingCallback extends GrayCallback {
        @Override
        public void onDecoded(Vexilon.Result[] results, Vexilon.VXImage image) {
            super.onDecoded(results, image);
            throw new IllegalStateException("thrown by the test callback");
        }
    }

    private static void callbackThatThrows() throws Exception {
        Vexilon.Config c = Vexilon.Initialize();
        Vexilon.VXImage gray = readPgm(imageDir + "/code128-gs1.pgm");
        ThrowingCallback throwing = new ThrowingCallback();
        GrayCallback after = new GrayCallback();
        // The bridge reports the exception on the VM's error stream; caught here.
        PrintStream stderr = System.err;
        ByteArrayOutputStream reported = new ByteArrayOutputStream();
        System.setErr(new PrintStream(reported, true, "UTF-8"));
        try {
            for (int i = 0; i < 6; ++i) submit(c, gray, i % 2 == 0 ? throwing : after);
            check(waitFor(() -> throwing.count() == 3 && after.count() == 3), "every request called back");
            checkNothingPending("after callbacks that throw");
        } finally {
            System.setErr(stderr);
        }
        String[] parts = reported.toString("UTF-8").split("thrown by the test callback", -1);
        checkEquals(3, parts.length - 1, "each exception thrown by onDecoded is reported");
        for (Call call : after.calls)
            checkEquals(Arrays.asList(CODE128_TEXT), texts(call.results), "results after a callback threw");
    }

    /** Submits frames to callbacks without the matching onDecoded; weak references to
     *  the callbacks and images made here, which nothing else holds afterwards. */
    private static List<WeakReference<Object>> submitToUnusableCallbacks(
        Vexilon.Config c, Vexilon.VXImage gray, Object grayOnly, Object cameraOnly) throws Exception {
        List<WeakReference<Object>> held = new ArrayList<>();
        Object[][] cases = { // what, image, callback
            {"no onDecoded at all", gray, new Object()},
            // An object of its own: a lambda without captures would be one object for good.
            {"a Runnable", gray, new Runnable() {
                 public void run() {}
             }},
            {"camera frame to a grey-only callback", SurfaceImage.of(gray, gray.width + 3), grayOnly},
            {"grey frame to a camera-only callback", new Vexilon.VXImage(gray.pixels.clone(), gray.width, gray.height),
             cameraOnly},
        };
        for (Object[] row : cases) {
            checkEquals(-1, Vexilon.DecodeImageAsync(c, row[1], row[2]), row[0] + " refused");
            checkNothingPending((String) row[0]);
            if (row[2] != grayOnly && row[2] != cameraOnly) held.add(new WeakReference<>(row[2]));
            if (row[1] != gray) held.add(new WeakReference<>(row[1]));
        }
        return held;
    }

    /**
     * A callback without onDecoded for the submitted kind of image could never receive
     * its results: refused at submission, with nothing registered, no admission place
     * kept and no reference held to the callback or the image.
     */
    private static void callbacksWithoutTheMatchingMethod() throws Exception {
        Vexilon.Config c = Vexilon.Initialize();
        Vexilon.VXImage gray = readPgm(imageDir + "/code128-gs1.pgm");
        GrayCallback grayOnly = new GrayCallback();
        CameraCallback cameraOnly = new CameraCallback();
        List<WeakReference<Object>> held = submitToUnusableCallbacks(c, gray, grayOnly, cameraOnly);
        checkEquals(0, grayOnly.count() + cameraOnly.count(), "a method of the other signature is never called");
        check(allCollected(held), "a refused callback and its image are not held by the bridge");
        // The same configuration and frame with a callback that has the method still work.
        GrayCallback proper = new GrayCallback();
        checkEquals(0, Vexilon.DecodeImageAsync(c, gray, proper), "grey frame to a grey callback accepted");
        Call call = onlyCall(proper, "grey callback after refused ones");
        if (call != null) checkEquals(Arrays.asList(CODE128_TEXT), texts(call.results), "its results");
    }

    private static void manyFramesWithManyExtras() throws Exception {
        Vexilon.Config c = Vexilon.Initialize();
        c.maximumResultsCount = 10;
        c.formattingType = Vexilon.FormattingType.GS1Only;
        Vexilon.VXImage gray = sideBySide(readPgm(imageDir + "/code128-gs1.pgm"), readPgm(imageDir + "/aztec-gs1.pgm"),
                                          readPgm(imageDir + "/aztec-latin1.pgm"));
        Vexilon.Result[] reference = Vexilon.DecodeImage(c, gray);
        check(reference != null && reference.length == 3, "three symbols in the frame, got " + texts(reference));
        check(extras(reference) >= 6, "formatted symbols carry their extras, got " + extras(reference));
        SurfaceImage camera = SurfaceImage.of(gray, gray.width + 64);

        Vexilon.SetGlobalOption(0, 8);
        GrayCallback callback = new BothCallback();
        final int requests = 240;
        for (int i = 0; i < requests; ++i) submit(c, i % 2 == 0 ? gray : camera, callback);
        check(waitFor(() -> callback.count() == requests), "one onDecoded per request, got " + callback.count());
        checkNothingPending("after many frames");
        int wrong = 0;
        for (Call call : callback.calls) {
            if (!texts(call.results).equals(texts(reference)) || extras(call.results) != extras(reference)) ++wrong;
            if (call.grayMethod != (call.image == gray)) ++wrong;
        }
        checkEquals(0, wrong, "calls whose results or image differ from the synchronous decode");
        Vexilon.SetGlobalOption(0, 4);
    }

    /** Counts its calls without keeping the image. */
    static final class ForgetfulCallback {
        static final AtomicInteger calls = new AtomicInteger();

        public void onDecoded(Vexilon.Result[] results, Vexilon.VXImage image) {
            calls.incrementAndGet();
        }

        public void onDecoded(Vexilon.Result[] results, Image image) {
            calls.incrementAndGet();
        }
    }

    private static void globalReferencesAreReleased() throws Exception {
        Vexilon.Config c = Vexilon.Initialize();
        Vexilon.VXImage gray = readPgm(imageDir + "/code128-gs1.pgm");
        List<WeakReference<Object>> held = new ArrayList<>();
        int accepted = 0;
        for (int i = 0; i < 12; ++i) {
            Object image = i % 3 == 0 ? new Vexilon.VXImage(gray.pixels.clone(), gray.width, gray.height)
                         : i % 3 == 1 ? SurfaceImage.of(gray, gray.width + i)
                                      : new Vexilon.VXImage(new byte[2_200_000], 1, 2_200_000);
            Object callback = new ForgetfulCallback();
            if (i % 3 == 2) {
                checkEquals(-1, Vexilon.DecodeImageAsync(c, image, callback), "frame too large refused");
            } else {
                submit(c, image, callback);
                ++accepted;
            }
            held.add(new WeakReference<>(image));
            held.add(new WeakReference<>(callback));
        }
        final int expected = accepted;
        check(waitFor(() -> ForgetfulCallback.calls.get() == expected), "forgetful callbacks called");
        checkNothingPending("forgetful callbacks");
        check(allCollected(held), "the bridge keeps no callback or image once the request is over");
    }
}
