package com.quarnell.ombrisk3d.render;

import com.quarnell.ombrisk3d.geometry.KGeometryResource;
import com.quarnell.ombrisk3d.geometry.KGeometrySurface;
import com.quarnell.ombrisk3d.texture.KTexture;
import flash.display.BitmapData;
import flash.display3D.Context3D;
import flash.display3D.Context3DTextureFormat;
import flash.display3D.textures.Texture;
import flash.geom.Matrix;

/**
 * What the scene's passes draw from, made on the context once and kept:
 * each surface's buffers (KSurfaceBuffers, each pass's built at the first
 * pass that needs them), each picture's texture and the blank texture of
 * the passes without a picture.
 */
class KRenderResources {
	/** The texture of the passes without a picture: the sampler always has one. */
	public var blankTexture(default, null):Texture;

	var m_context:Context3D;
	var m_buffers = new Map<KGeometrySurface, KSurfaceBuffers>();
	var m_textures = new Map<KTexture, KStageTexture>();

	public function new(context:Context3D) {
		m_context = context;
		blankTexture = context.createTexture(1, 1, Context3DTextureFormat.BGRA, false);
		var white = new BitmapData(1, 1, true, 0xFFFFFFFF);
		blankTexture.uploadFromBitmapData(white, 0);
		white.dispose();
	}

	public function BuffersOf(resource:KGeometryResource, surface:KGeometrySurface):KSurfaceBuffers {
		var b = m_buffers.get(surface);
		if (b == null) {
			b = new KSurfaceBuffers(m_context, resource, surface);
			m_buffers.set(surface, b);
		}
		return b;
	}

	/** The buffers uploaded so far. */
	public function Uploads():Int {
		var uploads = 0;
		for (b in m_buffers)
			uploads += b.uploads;
		return uploads;
	}

	/**
	 * The texture of a decoded picture, made once. Stage3D takes only sides
	 * that are powers of two: a picture of other sides goes into the corner
	 * of the next larger texture (at most 2048 a side; a larger picture is
	 * scaled down into it), followed by its first column and row, and the
	 * program wraps the coordinates into it, so that it is filtered and
	 * repeated as the picture itself is. A picture whose record says it has
	 * no alpha is made opaque.
	 */
	public function TextureOf(texture:KTexture):KStageTexture {
		if (texture == null || texture.bitmap == null)
			return null;
		var t = m_textures.get(texture);
		if (t != null)
			return t;
		var source = texture.bitmap;
		var width = source.width > 2048 ? 2048 : source.width;
		var height = source.height > 2048 ? 2048 : source.height;
		var textureWidth = PowerOfTwo(width);
		var textureHeight = PowerOfTwo(height);
		var picture = source;
		if (textureWidth != source.width || textureHeight != source.height || !texture.alpha) {
			picture = new BitmapData(textureWidth, textureHeight, texture.alpha, 0);
			var scale = new Matrix();
			scale.scale(width / source.width, height / source.height);
			picture.draw(source, scale, null, null, null, true);
		}
		if (width < textureWidth || height < textureHeight) {
			// The first column after the last and the first row after the
			// last: the linear filter then blends across the picture's edge
			// as across a repeated picture's (see KShaderLibrary.Sample).
			if (width < textureWidth)
				picture.copyPixels(picture, new flash.geom.Rectangle(0, 0, 1, height), new flash.geom.Point(width, 0));
			if (height < textureHeight)
				picture.copyPixels(picture, new flash.geom.Rectangle(0, 0, width, 1), new flash.geom.Point(0, height));
			if (width < textureWidth && height < textureHeight)
				picture.copyPixels(picture, new flash.geom.Rectangle(0, 0, 1, 1), new flash.geom.Point(width, height));
		}
		t = new KStageTexture(m_context.createTexture(textureWidth, textureHeight, Context3DTextureFormat.BGRA, false), width, height,
			textureWidth, textureHeight);
		t.texture.uploadFromBitmapData(picture, 0);
		if (picture != source)
			picture.dispose();
		m_textures.set(texture, t);
		return t;
	}

	public static function PowerOfTwo(side:Int):Int {
		var p = 1;
		while (p < side && p < 2048)
			p <<= 1;
		return p;
	}

	public function Dispose():Void {
		blankTexture.dispose();
		for (b in m_buffers)
			b.Dispose();
		for (t in m_textures)
			t.texture.dispose();
	}
}
