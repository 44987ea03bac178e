package com.quarnell.ombrisk3d;

import flash.external.ExternalInterface;

/**
 * Tells the page that embeds the movie how the start goes: each step is
 * one call of the page's JavaScript function ombriskMessage(text). A page
 * without that function, or a player that forbids the call, loses nothing.
 */
class KPageReport {
	public static inline var FUNCTION_NAME = "ombriskMessage";

	public static function Send(text:String):Void {
		try {
			if (ExternalInterface.available)
				ExternalInterface.call(FUNCTION_NAME, text);
		} catch (e:flash.errors.Error) {
			// No page to tell, or not allowed to: the movie plays on.
		}
	}
}
