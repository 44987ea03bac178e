package com.quarnell.ombrisk3d;

/**
 * A scene stream that cannot be read: it ends too early, or a value in it
 * cannot be right (a count larger than the bytes left, an unknown record).
 */
class KStreamError {
	public var message(default, null):String;

	public function new(message:String) {
		this.message = message;
	}

	public function toString():String {
		return message;
	}
}
