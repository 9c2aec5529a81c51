package com.vexilon;

import java.io.DataInputStream;
import java.io.FileInputStream;
import java.io.IOException;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.concurrent.TimeUnit;
import java.util.List;

/** What the bridge's test programs share: checks that collect failures, and the test images. */
final class Checks {
    private static final List<String> failures = new ArrayList<>();
    private static int checks;

    private Checks() {}

    static void check(boolean condition, String what) {
        ++checks;
        if (!condition) failures.add(what);
    }

    static void checkEquals(Object expected, Object actual, String what) {
        check(expected == null ? actual == null : expected.equals(actual),
              what + ": expected <" + expected + "> got <" + actual + ">");
    }

    /** Prints every failed check and exits 1, or prints the count of passed checks. */
    static void finish(String program) {
        if (!failures.isEmpty()) {
            for (String f : failures) System.out.println("FAIL: " + f);
            System.out.println(failures.size() + " of " + checks + " checks failed");
            System.exit(1);
        }
        System.out.println(program + ": " + checks + " checks passed");
    }

    /** Polls the condition until it holds; false when it still fails after the default two minutes. */
    static boolean waitFor(java.util.function.BooleanSupplier condition) throws InterruptedException {
        return waitFor(condition, 120);
    }

    static boolean waitFor(java.util.function.BooleanSupplier condition, int seconds)
        throws InterruptedException {
        long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(seconds);
        while (!condition.getAsBoolean()) {
            if (System.nanoTime() > deadline) return false;
            Thread.sleep(2);
        }
        return true;
    }

    /** Every request finished: no registry entry and no admission place left. */
    static void checkNothingPending(String what) throws InterruptedException {
        boolean drained = waitFor(() -> Arrays.equals(new int[] {0, 0, 0}, HostSupport.pendingAsyncRequests())
                                        && HostSupport.requestsInFlight() == 0, 30);
        check(drained, what + ": registries empty and no request in flight, got "
                           + Arrays.toString(HostSupport.pendingAsyncRequests()) + " and "
                           + HostSupport.requestsInFlight() + " in flight");
    }

    /** Reads a binary PGM (P5, maxval 255). */
    static Vexilon.VXImage readPgm(String path) throws IOException {
        try (DataInputStream in = new DataInputStream(new FileInputStream(path))) {
            String[] header = new String[4];
            for (int i = 0; i < 4; ++i) {
                StringBuilder token = new StringBuilder();
                int ch;
                while ((ch = in.read()) != -1 && Character.isWhitespace(ch)) {}
                do token.append((char) ch); while ((ch = in.read()) != -1 && !Character.isWhitespace(ch));
                header[i] = token.toString();
            }
            int width = Integer.parseInt(header[1]);
            int height = Integer.parseInt(header[2]);
            byte[] pixels = new byte[width * height];
            in.readFully(pixels);
            return new Vexilon.VXImage(pixels, width, height);
        }
    }
}
