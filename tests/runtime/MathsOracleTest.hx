import com.quarnell.ombrisk3d.math.KFloat32.Round as F;
import com.quarnell.ombrisk3d.math.KMatrix;
import com.quarnell.ombrisk3d.spline.KTween;

/**
 * The runtime's easing curves and matrix operations against the editor's:
 * every case of the maths oracle (written by the C++ program
 * runtime_maths_oracle) is replayed with the runtime's ports. The eased
 * values, the Euler angles and the transformed points are 32-bit floats
 * (written with the 9 digits that name each float) and must be equal; the
 * matrices are doubles and must agree to 1e-12.
 *
 *   haxe -cp runtime -cp tests/runtime --run MathsOracleTest <oracle file>
 */
class MathsOracleTest {
	static inline var MATRIX_TOLERANCE = 1e-12;

	static function main() {
		if (Sys.args().length != 1) {
			Sys.println("usage: MathsOracleTest <oracle file>");
			Sys.exit(2);
		}
		var counts = new Map<String, Int>();
		var failed = 0;
		for (line in sys.io.File.getContent(Sys.args()[0]).split("\n")) {
			if (line.length == 0)
				continue;
			var kind = line.substr(0, line.indexOf(" "));
			var difference = switch (kind) {
				case "ease": Ease(line.split(" ").slice(1).map(Std.parseFloat));
				case "matrix" | "euler" | "transform": Matrix(kind, line.substr(kind.length + 1));
				default: 'unknown line';
			}
			counts.set(kind, (counts.exists(kind) ? counts.get(kind) : 0) + 1);
			if (difference != null) {
				if (failed++ < 20)
					Sys.println('FAILED: $line: $difference');
			}
		}
		var total = Lambda.fold([for (k in counts.keys()) counts.get(k)], (a, b) -> a + b, 0);
		Sys.println('cases: ${[for (k in counts.keys()) '$k ${counts.get(k)}'].join(", ")}; $failed of $total differ');
		Sys.exit(failed == 0 && counts.get("ease") > 0 && counts.get("matrix") > 0 ? 0 : 1);
	}

	static function Ease(v:Array<Float>):String {
		var value = KTween.EaseValue(Std.int(v[0]), F(v[1]), F(v[2]), F(v[3]), F(v[4]));
		return value == F(v[5]) || (Math.isNaN(value) && Math.isNaN(v[5])) ? null : 'the runtime eases to $value';
	}

	static function Matrix(kind:String, text:String):String {
		var sides = text.split(" = ");
		var expected = sides[1].split(" ").map(Std.parseFloat);
		var operations = sides[0];
		var point:Array<Float> = null;
		if (kind == "transform") {
			var at = operations.indexOf(" point ");
			point = operations.substr(at + 7).split(" ").map(x -> F(Std.parseFloat(x)));
			operations = operations.substr(0, at);
		}
		var m = Apply(operations);
		switch (kind) {
			case "matrix":
				for (i in 0...16)
					if (Math.abs(m.e[i] - expected[i]) > MATRIX_TOLERANCE * Math.max(1, Math.abs(expected[i])))
						return 'element $i is ${m.e[i]}';
				return null;
			case "euler":
				var r = m.GetRotation();
				return r[0] == F(expected[0]) && r[1] == F(expected[1]) && r[2] == F(expected[2]) ? null : 'the runtime turns by $r';
			default:
				var t = m.TransformPoint(point[0], point[1], point[2]);
				return t[0] == F(expected[0]) && t[1] == F(expected[1]) && t[2] == F(expected[2]) ? null : 'the runtime carries it to $t';
		}
	}

	static function Apply(operations:String):KMatrix {
		var m = new KMatrix();
		for (step in operations.split(" ; ")) {
			var t = step.split(" ");
			var v = t.slice(1).map(x -> F(Std.parseFloat(x)));
			switch (t[0]) {
				case "T": m.Translate(v[0], v[1], v[2]);
				case "S": m.Scale(v[0], v[1], v[2]);
				case "X": m.RotateX(v[0]);
				case "Y": m.RotateY(v[0]);
				case "Z": m.RotateZ(v[0]);
				case "L": m.LookAt(v.slice(0, 3), v.slice(3, 6), v.slice(6, 9));
				case "O": m.SetOrientation(v.slice(0, 3), v.slice(3, 6), v.slice(6, 9));
			}
		}
		return m;
	}
}
