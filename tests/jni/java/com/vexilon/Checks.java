package com.vexilon;

import java.io.DataInputStream;
import java.io.FileInputStream;
import java.io.IOException;
import java.util.ArrayList;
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
