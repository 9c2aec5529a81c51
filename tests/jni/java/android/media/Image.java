package android.media;

import java.nio.ByteBuffer;

/** Stand-in for a camera image on a desktop JVM: its size and its planes. */
public abstract class Image {
    public abstract int getWidth();

    public abstract int getHeight();

    public abstract Plane[] getPlanes();

    /** One plane of an image: a direct buffer with its row and pixel strides. */
    public abstract static class Plane {
        public abstract ByteBuffer getBuffer();

        public abstract int getRowStride();

        public abstract int getPixelStride();
    }
}
