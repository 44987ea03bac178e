package com.quarnell.ombrisk3d.render;

import flash.display3D.textures.Texture;

/** A picture on the context: its texture, the picture's sides and the texture's (powers of two). */
class KStageTexture {
	public var texture(default, null):Texture;
	public var width(default, null):Int;
	public var height(default, null):Int;
	public var textureWidth(default, null):Int;
	public var textureHeight(default, null):Int;
	/** The picture fills only a corner of its texture. */
	public var padded(get, never):Bool;

	public function new(texture:Texture, width:Int, height:Int, textureWidth:Int, textureHeight:Int) {
		this.texture = texture;
		this.width = width;
		this.height = height;
		this.textureWidth = textureWidth;
		this.textureHeight = textureHeight;
	}

	function get_padded():Bool {
		return width != textureWidth || height != textureHeight;
	}
}
