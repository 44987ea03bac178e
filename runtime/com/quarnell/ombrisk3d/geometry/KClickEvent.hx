package com.quarnell.ombrisk3d.geometry;

/** What a click on an instance does: open a link (record 46) or switch to a photo target camera (record 45). */
class KClickEvent {
	public static inline var NAVIGATE_TO_URL = 1;
	public static inline var PHOTO_TARGET = 2;

	public static inline var TARGET_SELF = 0;
	public static inline var TARGET_BLANK = 1;
	public static inline var TARGET_PARENT = 2;
	public static inline var TARGET_TOP = 3;

	public var type:Int;
	/** The link's address (its bytes as 8-bit characters) and browser target. */
	public var url:String = "";
	public var linkTarget:Int = TARGET_SELF;
	/** The photo target camera and the length of the switch. */
	public var cameraId:Float = 0;
	public var transition:Float = 0;

	public function new(type:Int) {
		this.type = type;
	}
}
