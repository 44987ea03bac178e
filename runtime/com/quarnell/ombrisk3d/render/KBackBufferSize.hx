package com.quarnell.ombrisk3d.render;

/**
 * Where the back buffer goes on a stage: its sides and its top left corner
 * on the stage. A stage wider or taller than the player draws is shown
 * whole, made smaller by one factor for both sides so that the picture
 * keeps the stage's proportions, in the middle of the stage; the stage's
 * colour shows around it. A side below the smallest one Stage3D takes is
 * raised to it, and the buffer then starts at the stage's corner.
 */
class KBackBufferSize {
	/** The sides a back buffer can have: Stage3D refuses smaller ones. */
	public static inline var MIN_SIDE = 32;

	public var width(default, null):Int;
	public var height(default, null):Int;
	public var x(default, null):Int;
	public var y(default, null):Int;

	function new(width:Int, height:Int, x:Int, y:Int) {
		this.width = width;
		this.height = height;
		this.x = x;
		this.y = y;
	}

	/** The back buffer of a stage of `stageWidth` by `stageHeight` pixels, no side above `maxSide`. */
	public static function Fit(stageWidth:Int, stageHeight:Int, maxSide:Int):KBackBufferSize {
		var larger = stageWidth > stageHeight ? stageWidth : stageHeight;
		var width = stageWidth;
		var height = stageHeight;
		if (larger > maxSide) {
			// The larger side becomes the largest one; the other follows it,
			// rounded to the nearest pixel.
			width = stageWidth == larger ? maxSide : Math.round(stageWidth * maxSide / larger);
			height = stageHeight == larger ? maxSide : Math.round(stageHeight * maxSide / larger);
		}
		width = width < MIN_SIDE ? MIN_SIDE : width;
		height = height < MIN_SIDE ? MIN_SIDE : height;
		return new KBackBufferSize(width, height, Centred(stageWidth, width), Centred(stageHeight, height));
	}

	/** Where a side of the buffer starts on a side of the stage: in its middle when it is shorter, else at 0. */
	static function Centred(stageSide:Int, side:Int):Int {
		return side < stageSide ? Std.int((stageSide - side) / 2) : 0;
	}
}
