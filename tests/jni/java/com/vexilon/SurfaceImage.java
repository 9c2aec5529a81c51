package com.vexilon;

import android.media.Image;
import java.nio.ByteBuffer;

/**
 * A camera frame as the bridge receives it: an android.media.Image whose class is named
 * SurfaceImage, with planes the test chooses (null, none, or a luminance plane of any
 * buffer and row stride). A closed frame throws from getPlanes, as a real one does.
 */
final class SurfaceImage extends Image {
    private final int width;
    private final int height;
    private final Plane[] planes;
    private final boolean closed;

    SurfaceImage(int width, int height, Plane[] planes, boolean closed) {
        this.width = width;
        this.height = height;
        this.planes = planes;
        this.closed = closed;
    }

    /** A luminance plane over a buffer. */
    static class LumaPlane extends Plane {
        private final ByteBuffer buffer;
        private final int rowStride;

        LumaPlane(ByteBuffer buffer, int rowStride) {
            this.buffer = buffer;
            this.rowStride = rowStride;
        }

        @Override
        public ByteBuffer getBuffer() {
            return buffer;
        }

        @Override
        public int getRowStride() {
            return rowStride;
        }

        @Override
        public int getPixelStride() {
            return 1;
        }
    }

    /**
     * The grey pixels laid out as a camera does: rows rowStride bytes apart, the bytes
     * between rows filled with a bar pattern that breaks any symbol read through it, and
     * no padding after the last row.
     */
    static SurfaceImage of(Vexilon.VXImage gray, int rowStride) {
        ByteBuffer buffer = ByteBuffer.allocateDirect((gray.height - 1) * rowStride + gray.width);
        for (int i = 0; i < buffer.capacity(); ++i) buffer.put(i, (byte) ((i / 3) % 2 == 0 ? 0 : 255));
        for (int y = 0; y < gray.height; ++y)
            for (int x = 0; x < gray.width; ++x) buffer.put(y * rowStride + x, gray.pixels[y * gray.width + x]);
        return new SurfaceImage(gray.width, gray.height, new Plane[] {new LumaPlane(buffer, rowStride)}, false);
    }

    @Override
    public int getWidth() {
        return width;
    }

    @Override
    public int getHeight() {
        return height;
    }

    @Override
    public Plane[] getPlanes() {
        if (closed) throw new IllegalStateException("image is already closed");
        return planes;
    }
}
