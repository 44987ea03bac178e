package com.quarnell.ombrisk3d.render;

/**
 * A shader source the AGAL assembler refuses, with the line and the reason.
 *
 * In the player it is one of the player's own errors, so that it is caught
 * as one (see KStreamError).
 */
#if flash
class KAGALError extends flash.errors.Error {
	public function new(message:String) {
		super(message);
	}
}
#else
class KAGALError {
	public var message(default, null):String;

	public function new(message:String) {
		this.message = message;
	}

	public function toString():String {
		return message;
	}
}
#end
