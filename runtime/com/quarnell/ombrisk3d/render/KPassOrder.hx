package com.quarnell.ombrisk3d.render;

/**
 * The order in which the renderer draws a frame's passes, and the program
 * each one draws with (plain Haxe, so that it runs under the interpreter).
 *
 * A change of program is the dearest thing a frame asks of the player (see
 * KRenderer), so a frame changes program as seldom as its picture allows:
 *
 * - Passes that may move (opaque ones: with the depth test the nearest
 *   fragment wins whatever the order, and an opaque colour replaces what is
 *   under it) are drawn grouped by program, the groups in the order of
 *   their first pass, each group's passes in their own order. The group of
 *   the program set last (by the previous frame, or by the pass before)
 *   comes first. Only fragments of exactly equal depth may then show
 *   another of the two.
 * - Passes that keep their order (blended ones: transparent instances,
 *   see-through surfaces) stay where they are; the movable passes before
 *   one are all drawn before it, those after it after it.
 * - Where a frame draws with a program both with and without the noise
 *   distortion, the plain passes draw with the distorted one too: their
 *   distortion range is 0, which leaves every point where it is.
 */
class KPassOrder {
	public static inline var DISTORTED = "-distorted";

	/** The program each pass draws with, from the programs the passes ask for. */
	public static function Programs(wanted:Array<String>):Array<String> {
		var names = new Map<String, Bool>();
		for (name in wanted)
			names.set(name, true);
		return [for (name in wanted) !StringTools.endsWith(name, DISTORTED) && names.exists(name + DISTORTED) ? name + DISTORTED : name];
	}

	/**
	 * The indices of the passes in the order they are drawn: `programs` the
	 * program of each pass, `keepsOrder` whether it stays in its place,
	 * `current` the program set before the first (null for none).
	 */
	public static function Order(programs:Array<String>, keepsOrder:Array<Bool>, current:String):Array<Int> {
		var order = [];
		var start = 0;
		while (start < programs.length) {
			if (keepsOrder[start]) {
				order.push(start);
				current = programs[start];
				start++;
				continue;
			}
			var end = start;
			while (end < programs.length && !keepsOrder[end])
				end++;
			current = Group(programs, start, end, current, order);
			start = end;
		}
		return order;
	}

	/** Appends passes start .. end - 1 grouped by program to `order`; gives the program drawn last. */
	static function Group(programs:Array<String>, start:Int, end:Int, current:String, order:Array<Int>):String {
		var groups:Array<String> = [];
		var members = new Map<String, Array<Int>>();
		for (i in start...end) {
			var p = programs[i];
			var list = members.get(p);
			if (list == null) {
				list = [];
				members.set(p, list);
				if (p == current)
					groups.unshift(p);
				else
					groups.push(p);
			}
			list.push(i);
		}
		for (p in groups)
			for (i in members.get(p))
				order.push(i);
		return groups[groups.length - 1];
	}
}
