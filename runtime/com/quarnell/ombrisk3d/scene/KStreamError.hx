package com.quarnell.ombrisk3d.scene;

/**
 * A scene stream that cannot be read: it ends too early, or a value in it
 * cannot be right (a count larger than the bytes left, an unknown record).
 *
 * In the player it is one of the player's own errors. The language
 * runtime wraps any other thrown value in an exception object that asks
 * the player for a stack trace, and a player without stack traces (as
 * release players and Ruffle are) fails inside that wrapper; an error the
 * player knows is thrown and caught as it is. Catch it by its own type.
 */
#if flash
class KStreamError extends flash.errors.Error {
	public function new(message:String) {
		super(message);
	}
}
#else
class KStreamError {
	public var message(default, null):String;

	public function new(message:String) {
		this.message = message;
	}

	public function toString():String {
		return message;
	}
}
#end
