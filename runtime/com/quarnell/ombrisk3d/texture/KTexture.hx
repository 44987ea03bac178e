package com.quarnell.ombrisk3d.texture;

import haxe.io.Bytes;

/**
 * A texture image of the scene (record 19): the encoded image as the editor
 * stored it (JPEG or PNG bytes). The player decodes it with its image
 * loader before the scene is set; `bitmap` then holds the picture, or stays
 * null when the bytes do not decode.
 */
class KTexture {
	public var id:Float = 0;
	public var alpha:Bool = false;
	public var image:Bytes;
	#if flash
	public var bitmap:flash.display.BitmapData = null;
	#end

	public function new(id:Float, alpha:Bool, image:Bytes) {
		this.id = id;
		this.alpha = alpha;
		this.image = image;
	}
}
