package android.graphics;

import java.nio.ByteBuffer;

/**
 * Stand-in for the platform bitmap on a desktop JVM: what the host bitmap functions read
 * (size, row stride in bytes, format number, pixels in a direct buffer) and how often
 * the pixels are locked at the moment.
 */
public class Bitmap {
    public static final int FORMAT_RGBA_8888 = 1;
    public static final int FORMAT_RGB_565 = 4;

    public final int width;
    public final int height;
    public final int stride;
    public final int format;
    public final ByteBuffer pixels;
    public int lockCount;

    public Bitmap(int width, int height, int stride, int format) {
        this.width = width;
        this.height = height;
        this.stride = stride;
        this.format = format;
        this.pixels = ByteBuffer.allocateDirect(Math.max(1, stride * height));
    }
}
