import com.quarnell.ombrisk3d.render.KPassOrder;

/**
 * The renderer's order of passes under `haxe --interp`: opaque passes
 * grouped by program, the program set last first, blended passes in their
 * place, and plain programs drawn with their distorted twins.
 *
 *   haxe -cp runtime -cp tests/runtime --run PassOrderInterpTest
 */
class PassOrderInterpTest {
	static var passed = 0;
	static var failed = 0;

	static function Check(condition:Bool, what:String):Void {
		if (condition) {
			passed++;
		} else {
			failed++;
			Sys.println('FAILED: $what');
		}
	}

	static function main() {
		GroupsMovablePasses();
		DrawsPlainProgramsWithTheirDistortedTwins();
		Sys.println('$passed passed, $failed failed');
		Sys.exit(failed == 0 ? 0 : 1);
	}

	/** The passes as "program" (movable) or "program!" (keeps its order). */
	static function Passes(text:String):{programs:Array<String>, keeps:Array<Bool>} {
		var items = text == "" ? [] : text.split(" ");
		return {
			programs: [for (t in items) StringTools.replace(t, "!", "")],
			keeps: [for (t in items) StringTools.endsWith(t, "!")]
		};
	}

	/** How many times the program changes along the order, starting from `current`. */
	static function Changes(programs:Array<String>, order:Array<Int>, current:String):Int {
		var changes = 0;
		for (i in order) {
			if (programs[i] != current)
				changes++;
			current = programs[i];
		}
		return changes;
	}

	static function GroupsMovablePasses():Void {
		// passes, the program set before, the order wanted, its changes of program
		var cases:Array<{passes:String, current:String, order:String, changes:Int}> = [
			{passes: "", current: null, order: "", changes: 0},
			{passes: "fill lines fill lines points fill", current: null, order: "0 2 5 1 3 4", changes: 3},
			// the frame before ended with lines: their group comes first
			{passes: "fill lines fill lines points fill", current: "lines", order: "1 3 0 2 5 4", changes: 2},
			{passes: "fill fill", current: "fill", order: "0 1", changes: 0},
			// a blended pass stays in its place: nothing crosses it
			{passes: "fill lines cartoon! fill lines", current: null, order: "0 1 2 3 4", changes: 5},
			{passes: "fill lines fill cartoon! lines fill lines", current: null, order: "0 2 1 3 4 6 5", changes: 5},
			// the group after a blended pass starts with the blended pass's program
			{passes: "lines fill! points fill", current: null, order: "0 1 3 2", changes: 3},
			// blended passes keep their order among themselves
			{passes: "fill! lines! fill! lines!", current: "fill", order: "0 1 2 3", changes: 3},
		];
		for (c in cases) {
			var p = Passes(c.passes);
			var order = KPassOrder.Order(p.programs, p.keeps, c.current);
			Check(order.join(" ") == c.order, '"${c.passes}" after ${c.current}: order ${order.join(" ")}, wanted ${c.order}');
			Check(Changes(p.programs, order, c.current) == c.changes, '"${c.passes}" after ${c.current}: ${Changes(p.programs, order, c.current)} changes, wanted ${c.changes}');
			var seen = [for (i in order) i];
			seen.sort((a, b) -> a - b);
			Check(seen.join(" ") == [for (i in 0...p.programs.length) i].join(" "), '"${c.passes}": every pass drawn once');
		}
	}

	static function DrawsPlainProgramsWithTheirDistortedTwins():Void {
		var cases = [
			{wanted: "fill-lit-2 lines fill-lit-2-distorted", drawn: "fill-lit-2-distorted lines fill-lit-2-distorted"},
			{wanted: "lines-distorted lines points", drawn: "lines-distorted lines-distorted points"},
			// without a distorted twin a program stays as it is
			{wanted: "fill-lit-2 fill-lit-3-distorted points-distorted", drawn: "fill-lit-2 fill-lit-3-distorted points-distorted"},
			{wanted: "", drawn: ""},
		];
		for (c in cases) {
			var drawn = KPassOrder.Programs(c.wanted == "" ? [] : c.wanted.split(" ")).join(" ");
			Check(drawn == c.drawn, '"${c.wanted}" draws with "$drawn", wanted "${c.drawn}"');
		}
	}
}
