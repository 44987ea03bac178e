package com.quarnell.ombrisk3d.scene;

/** The 31 bytes that open every scene stream: stage, timing and playback. */
class KSceneHeader {
	/** Bytes of the header in the stream. */
	public static inline var SIZE = 31;

	public static inline var FLAG_PLAY_AFTER_LOAD = 0x8;
	public static inline var FLAG_LOOP = 0x10;
	public static inline var FLAG_PLAY_ON_MOUSE_OVER = 0x20;
	public static inline var FLAG_RESIZE = 0x40;
	public static inline var FLAG_MOUSE_EVENTS = 0x80;

	public var width:Int = 0;
	public var height:Int = 0;
	public var offsetX:Int = 0;
	public var offsetY:Int = 0;
	public var framesPerSecond:Int = 0;
	public var totalFrames:Float = 0;
	public var nearZ:Float = 0;
	public var farZ:Float = 0;
	public var antialiasing:Int = 0;
	public var flags:Int = 0;
	/** 0xRRGGBB */
	public var background:Int = 0;

	public function new() {}

	/** The stage of the movie: the scene's size plus its offsets. */
	public function StageWidth():Int {
		return width + offsetX;
	}

	public function StageHeight():Int {
		return height + offsetY;
	}
}
