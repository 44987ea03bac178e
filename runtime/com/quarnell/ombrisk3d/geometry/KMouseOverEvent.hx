package com.quarnell.ombrisk3d.geometry;

/**
 * What the mouse over an instance does (records 38 to 44): change its fill
 * or lines colour, move, rotate or scale it, switch a drawing mode on or
 * off, or pause the scene. The kinds are the record codes.
 */
class KMouseOverEvent {
	public static inline var CHANGE_COLOR = 38;
	public static inline var CHANGE_LINES_COLOR = 39;
	public static inline var MOVE = 40;
	public static inline var ROTATE = 41;
	public static inline var SCALE = 42;
	public static inline var ENABLE_DISABLE = 43;
	public static inline var PAUSE = 44;

	/** The switches of ENABLE_DISABLE, as the editor numbers the mouse-over events. */
	public static inline var ENABLE_FILL = 3;
	public static inline var DISABLE_FILL = 4;
	public static inline var ENABLE_LINES = 5;
	public static inline var DISABLE_LINES = 6;
	public static inline var ENABLE_SHAKING_LINES = 7;
	public static inline var DISABLE_SHAKING_LINES = 8;
	public static inline var ENABLE_DISTORTION = 9;
	public static inline var DISABLE_DISTORTION = 10;

	public var kind:Int;
	/** The transition of kinds 38 to 42: its length, its tween (KTween.TT_*) and the tween's three parameters. */
	public var transition:Float = 0;
	public var tween:Int = 0;
	public var tweenParameters:Array<Float> = [0.0, 0.0, 0.0];
	/** 0xRRGGBB of kinds 38 and 39. */
	public var colour:Int = 0;
	/** The move, angles or factors of kinds 40 to 42. */
	public var vector:Array<Float> = [0.0, 0.0, 0.0];
	/** The switch of kind 43. */
	public var mode:Int = 0;

	public function new(kind:Int) {
		this.kind = kind;
	}
}
