package com.vexilon;

import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;

/**
 * The JVM ends while a request is still in its callback: main returns as soon as
 * onDecoded has started, and onDecoded then sleeps far longer than the test may run.
 * The VM must not wait for the worker thread. Argument: the folder of the test images.
 */
public final class AsyncExitTest {
    public static void main(String[] args) throws Exception {
        Vexilon.VXImage gray = Checks.readPgm((args.length > 0 ? args[0] : ".") + "/code128-gs1.pgm");
        CountDownLatch entered = new CountDownLatch(1);
        Object callback = new Object() {
            @SuppressWarnings("unused")
            public void onDecoded(Vexilon.Result[] results, Vexilon.VXImage image) throws InterruptedException {
                entered.countDown();
                Thread.sleep(TimeUnit.MINUTES.toMillis(30));
            }
        };
        if (Vexilon.DecodeImageAsync(Vexilon.Initialize(), gray, callback) != 0
            || !entered.await(120, TimeUnit.SECONDS)) {
            System.out.println("FAIL: the request was not called back");
            System.exit(1);
        }
        System.out.println("jni async exit: main returns with a callback in flight");
    }
}
