package com.quarnell.ombrisk3d;

/** A camera of the scene stream with the sizes of its keyframe tracks. */
class KCameraInfo {
	public static inline var TYPE_FREE = 0;
	public static inline var TYPE_TARGET = 1;
	public static inline var TYPE_PHOTO_TARGET = 2;
	public static inline var TYPE_PRESENTATION = 3;

	public var id:Float = 0;
	public var type:Int = 0;
	public var fieldOfView:Float = 30;
	public var positionKeys:Int = 0;
	public var targetKeys:Int = 0;
	public var rotationKeys:Int = 0;
	public var hasUserInput:Bool = false;
	public var hasPresentationOptions:Bool = false;

	public function new() {}
}
