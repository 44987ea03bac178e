package com.quarnell.ombrisk3d.interaction;

import com.quarnell.ombrisk3d.geometry.KClickEvent;

/**
 * Which link addresses a click follows. The scene that carries a link may
 * come from anyone, and a browser runs a javascript: (or data:, or
 * vbscript:) address in the page that embeds the movie, so only web
 * addresses (http, https), mail addresses (mailto) and addresses relative
 * to the page are followed.
 *
 * The address is judged as a browser reads it: tabs and line breaks inside
 * it are dropped and spaces and control characters around it trimmed
 * ("java<tab>script:" is a javascript: address to a browser). It has a
 * scheme when it starts with a letter followed by letters, digits, "+",
 * "-" or "." up to a ":"; an address without one is relative.
 */
class KLinkCheck {
	public static var ALLOWED_SCHEMES(default, never) = ["http", "https", "mailto"];

	/** The browser target of a link's target number; "_blank" for a number the editor does not know. */
	public static function TargetName(target:Int):String {
		return switch (target) {
			case KClickEvent.TARGET_SELF: "_self";
			case KClickEvent.TARGET_BLANK: "_blank";
			case KClickEvent.TARGET_PARENT: "_parent";
			case KClickEvent.TARGET_TOP: "_top";
			default: "_blank";
		}
	}

	/** The address as a browser takes it: without tabs and line breaks, trimmed of spaces and control characters. */
	public static function Clean(url:String):String {
		var kept = new StringBuf();
		for (i in 0...url.length) {
			var c = url.charCodeAt(i);
			if (c != 0x09 && c != 0x0A && c != 0x0D)
				kept.addChar(c);
		}
		var s = kept.toString();
		var start = 0;
		var end = s.length;
		while (start < end && s.charCodeAt(start) <= 0x20)
			start++;
		while (end > start && s.charCodeAt(end - 1) <= 0x20)
			end--;
		return s.substring(start, end);
	}

	/** The scheme of a cleaned address in lower case, or null for a relative address. */
	public static function Scheme(url:String):String {
		for (i in 0...url.length) {
			var c = url.charCodeAt(i);
			var letter = (c >= "a".code && c <= "z".code) || (c >= "A".code && c <= "Z".code);
			if (c == ":".code)
				return i == 0 ? null : url.substring(0, i).toLowerCase();
			if (letter)
				continue;
			var digitOrSign = (c >= "0".code && c <= "9".code) || c == "+".code || c == "-".code || c == ".".code;
			if (i == 0 || !digitOrSign)
				return null;
		}
		return null;
	}

	/** Null when the link may be followed, else why not. */
	public static function Refusal(url:String):String {
		var clean = Clean(url);
		if (clean.length == 0)
			return "the link has no address";
		var scheme = Scheme(clean);
		if (scheme != null && ALLOWED_SCHEMES.indexOf(scheme) < 0)
			return 'the address of scheme "$scheme" is not followed (only http, https, mailto and relative addresses are)';
		return null;
	}
}
