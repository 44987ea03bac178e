import com.quarnell.ombrisk3d.geometry.KEdgeVertex;
import com.quarnell.ombrisk3d.geometry.KGeometryResource;
import com.quarnell.ombrisk3d.geometry.KGeometrySurface;
import com.quarnell.ombrisk3d.geometry.KTriangulation;
import com.quarnell.ombrisk3d.scene.KSceneStreamReader;
import haxe.io.Bytes;
import haxe.io.BytesBuffer;

/**
 * The runtime's creators against the editor's: every row of the geometry
 * oracle (written by the C++ program runtime_geometry_oracle) is read as a
 * scene stream of its records and rebuilt by the runtime, and the mesh must
 * be the editor's: the same vertex count and positions (within 1e-5), the
 * same surfaces with the same common block, the same faces in the same
 * order with the same corners, edge flags, shading flags and texture
 * coordinates, and the same normals (within 1e-5). Then the hole merging:
 * every contour list of the oracle must merge into the editor's contours
 * (the same records in the same order) and triangulate into its faces.
 *
 *   haxe -cp runtime -cp runtime/tools -cp tests/runtime --run GeometryOracleTest <oracle file>
 */
class GeometryOracleTest {
	static inline var POSITION_TOLERANCE = 1e-5;
	static inline var NORMAL_TOLERANCE = 1e-5;
	static inline var UV_TOLERANCE = 1e-6;

	/** Rows whose build time is reported: the largest meshes the setters allow. */
	static var LARGEST = ["radius1=1 radius2=0.3 sides1=100 sides2=100", "teeth=50 segments=50", "circle closed=1"];

	static function main() {
		if (Sys.args().length != 1) {
			Sys.println("usage: GeometryOracleTest <oracle file>");
			Sys.exit(2);
		}
		var file = sys.io.File.getBytes(Sys.args()[0]);
		var input = new OracleInput(file);
		if (input.Text(8) != "OMBGEO01") {
			Sys.println("FAILED: not a geometry oracle file");
			Sys.exit(1);
		}
		var rows = input.U32();
		var failed = 0;
		var creators = new Map<String, Int>();
		for (i in 0...rows) {
			var creator = input.String();
			var parameters = input.String();
			var records = input.Bytes(input.U32());
			var expected = OracleMesh.Read(input);
			creators.set(creator, (creators.exists(creator) ? creators.get(creator) : 0) + 1);
			var started = haxe.Timer.stamp();
			var built = Build(records);
			var seconds = haxe.Timer.stamp() - started;
			var difference = built.error != null ? 'the records do not read: ${built.error}' : Compare(expected, built.resource);
			var timing = Lambda.exists(LARGEST, s -> parameters.indexOf(s) >= 0) ? ' [built in ${Math.round(seconds * 1000)} ms]' : "";
			if (difference != null) {
				failed++;
				Sys.println('FAILED: $creator ($parameters): $difference');
			} else {
				Sys.println('ok: $creator ($parameters): ${expected.vertexCount} vertices, ${expected.FaceCount()} faces$timing');
			}
		}
		if (input.Text(5) != "HOLES") {
			Sys.println("FAILED: the oracle file has no hole merging cases");
			Sys.exit(1);
		}
		var cases = input.U32();
		for (i in 0...cases) {
			var name = input.String();
			var difference = CompareHoles(input);
			if (difference != null) {
				failed++;
				Sys.println('FAILED: hole merging of $name: $difference');
			} else {
				Sys.println('ok: hole merging of $name');
			}
		}
		var names = [for (k in creators.keys()) k];
		names.sort(Reflect.compare);
		Sys.println('creators: ${[for (k in names) '$k ${creators.get(k)}'].join(", ")}');
		Sys.println('${rows + cases - failed} of ${rows + cases} rows and hole merging cases agree, $failed differ');
		Sys.exit(failed == 0 && rows > 0 && cases > 0 ? 0 : 1);
	}

	/** The records as a whole scene stream: a header, the records, the end record. */
	static function Build(records:Bytes):{resource:KGeometryResource, error:String} {
		var stream = new BytesBuffer();
		stream.add(new ReferenceSceneEncoder().Header(0).GetBytes());
		stream.add(records);
		stream.addByte(0);
		stream.addByte(0);
		var reader = new KSceneStreamReader();
		var scene = reader.Read(stream.getBytes());
		if (scene == null)
			return {resource: null, error: reader.error};
		if (scene.resources.length != 1)
			return {resource: null, error: '${scene.resources.length} resources'};
		var unbuilt = scene.BuildAllResources();
		if (unbuilt != null)
			return {resource: null, error: unbuilt};
		return {resource: scene.resources[0], error: null};
	}

	/** The first difference between the editor's mesh and the runtime's, or null. */
	static function Compare(e:OracleMesh, r:KGeometryResource):String {
		if (e.vertexCount != r.vertexCount)
			return 'vertex count ${r.vertexCount}, not ${e.vertexCount}';
		for (i in 0...3 * e.vertexCount)
			if (!Near(e.positions[i], r.positions[i], POSITION_TOLERANCE))
				return 'vertex ${Std.int(i / 3)} at ${Point(r.positions, Std.int(i / 3) * 3)}, not ${Point(e.positions, Std.int(i / 3) * 3)}';
		if (e.surfaces.length != r.surfaces.length)
			return '${r.surfaces.length} surfaces, not ${e.surfaces.length}';
		for (s in 0...e.surfaces.length) {
			var es = e.surfaces[s];
			var rs = r.surfaces[s];
			if (es.materialId != rs.materialId || es.distortionType != rs.distortionType || !Near(es.distortionRange, rs.distortionRange, 0)
				|| es.textureCoordinates != rs.hasTextureCoordinates)
				return 'surface $s has material ${rs.materialId}, distortion ${rs.distortionType} ${rs.distortionRange}, texture coordinates ${rs.hasTextureCoordinates}; '
					+ 'not ${es.materialId}, ${es.distortionType} ${es.distortionRange}, ${es.textureCoordinates}';
			if (es.faceCount != rs.faceCount)
				return 'surface $s has ${rs.faceCount} faces, not ${es.faceCount}';
			for (f in 0...es.faceCount) {
				var what = null;
				if (es.corners[3 * f] != rs.corners[3 * f] || es.corners[3 * f + 1] != rs.corners[3 * f + 1] || es.corners[3 * f + 2] != rs.corners[3 * f + 2])
					what = "corners";
				else if (es.edges[f] != rs.edges[f])
					what = "edge flags";
				else if (es.shading[f] != rs.shadingFlags[f])
					what = "shading flags";
				else if (!NearAll(es.uvs, rs.uvs, 6 * f, 6, UV_TOLERANCE))
					what = "texture coordinates";
				else if (!NearAll(es.faceNormals, rs.faceNormals, 3 * f, 3, NORMAL_TOLERANCE))
					what = "face normal";
				else if (!NearAll(es.vertexNormals, rs.vertexNormals, 9 * f, 9, NORMAL_TOLERANCE))
					what = "vertex normals";
				if (what != null)
					return 'surface $s face $f differs in its $what: ${Face(rs.corners, rs.edges, rs.shadingFlags, rs.uvs, rs.vertexNormals, f)}, '
						+ 'not ${Face(es.corners, es.edges, es.shading, es.uvs, es.vertexNormals, f)}';
			}
		}
		return null;
	}

	/** Merges one case's contours as the letters' build does and compares the contours and the faces. */
	static function CompareHoles(input:OracleInput):String {
		var count = input.U32();
		var positions = new haxe.ds.Vector<Float>(3 * count);
		for (i in 0...3 * count)
			positions[i] = input.Float();
		var contours = ReadContours(input);
		var merged = ReadContours(input);
		var faces = input.U32();
		var expected = [for (f in 0...faces) [input.U32(), input.U32(), input.U32(), input.U8()]];

		var triangulation = new KTriangulation();
		triangulation.TriangulateWithHoles(contours, positions, 0, 0, 1);
		var got = Contours(contours);
		if (got != Contours(merged))
			return 'merged into $got, not ${Contours(merged)}';
		var surface = new KGeometrySurface(1);
		triangulation.TriangulateContours(contours, positions, surface, 0, 0, 1, false, 0);
		if (surface.faceCount != faces)
			return '${surface.faceCount} faces, not $faces (${triangulation.message})';
		for (f in 0...faces) {
			var e = expected[f];
			var face = surface.GetFace(f);
			if (face.a != e[0] || face.b != e[1] || face.c != e[2] || face.edgeFlags != e[3])
				return 'face $f is [${face.a} ${face.b} ${face.c} edges ${face.edgeFlags}], not [${e.join(" ")}]';
		}
		return null;
	}

	static function ReadContours(input:OracleInput):Array<Array<KEdgeVertex>> {
		return [
			for (c in 0...input.U32()) [for (r in 0...input.U32()) new KEdgeVertex(input.U32(), input.U8(), input.U8())]
		];
	}

	/** A contour list as text: index, edge flag and user flag of every record. */
	static function Contours(contours:Array<Array<KEdgeVertex>>):String {
		return [for (c in contours) [for (r in c) '${r.index}/${r.edgeFlag}/${r.userFlag}'].join(" ")].join(" | ");
	}

	static function Near(a:Float, b:Float, tolerance:Float):Bool {
		return a == b || Math.abs(a - b) <= tolerance;
	}

	static function NearAll(a:haxe.ds.Vector<Float>, b:haxe.ds.Vector<Float>, start:Int, count:Int, tolerance:Float):Bool {
		for (i in start...start + count)
			if (!Near(a[i], b[i], tolerance))
				return false;
		return true;
	}

	static function Point(p:haxe.ds.Vector<Float>, i:Int):String {
		return '(${p[i]}, ${p[i + 1]}, ${p[i + 2]})';
	}

	static function Face(corners:haxe.ds.Vector<Int>, edges:haxe.ds.Vector<Int>, shading:haxe.ds.Vector<Int>, uvs:haxe.ds.Vector<Float>,
			normals:haxe.ds.Vector<Float>, f:Int):String {
		return '[${corners[3 * f]} ${corners[3 * f + 1]} ${corners[3 * f + 2]} edges ${edges[f]} shading ${shading[f]} '
			+ 'uv ${[for (k in 0...6) uvs[6 * f + k]]} normal a ${Point(normals, 9 * f)}]';
	}
}

/** The little-endian fields of the oracle file. */
class OracleInput {
	var m_bytes:Bytes;
	var m_position = 0;

	public function new(bytes:Bytes) {
		m_bytes = bytes;
	}

	public function U8():Int {
		return m_bytes.get(m_position++);
	}

	public function U16():Int {
		var v = m_bytes.getUInt16(m_position);
		m_position += 2;
		return v;
	}

	public function U32():Int {
		var v = m_bytes.getInt32(m_position);
		m_position += 4;
		return v;
	}

	public function Float():Float {
		var v = m_bytes.getFloat(m_position);
		m_position += 4;
		return v;
	}

	public function Bytes(n:Int):Bytes {
		var v = m_bytes.sub(m_position, n);
		m_position += n;
		return v;
	}

	public function Text(n:Int):String {
		return Bytes(n).toString();
	}

	public function String():String {
		return Text(U16());
	}
}

class OracleSurface {
	public var materialId:Int;
	public var distortionType:Int;
	public var distortionRange:Float;
	public var textureCoordinates:Bool;
	public var faceCount:Int;
	public var corners:haxe.ds.Vector<Int>;
	public var edges:haxe.ds.Vector<Int>;
	public var shading:haxe.ds.Vector<Int>;
	public var uvs:haxe.ds.Vector<Float>;
	public var faceNormals:haxe.ds.Vector<Float>;
	public var vertexNormals:haxe.ds.Vector<Float>;

	public function new() {}
}

/** The editor's mesh of a row. */
class OracleMesh {
	public var vertexCount:Int;
	public var positions:haxe.ds.Vector<Float>;
	public var surfaces:Array<OracleSurface> = [];

	function new() {}

	public function FaceCount():Int {
		var n = 0;
		for (s in surfaces)
			n += s.faceCount;
		return n;
	}

	public static function Read(input:OracleInput):OracleMesh {
		var m = new OracleMesh();
		m.vertexCount = input.U32();
		m.positions = new haxe.ds.Vector<Float>(3 * m.vertexCount);
		for (i in 0...3 * m.vertexCount)
			m.positions[i] = input.Float();
		for (s in 0...input.U32()) {
			var surface = new OracleSurface();
			surface.materialId = input.U32();
			surface.distortionType = input.U8();
			surface.distortionRange = input.Float();
			surface.textureCoordinates = input.U8() != 0;
			var n = surface.faceCount = input.U32();
			surface.corners = new haxe.ds.Vector<Int>(3 * n);
			surface.edges = new haxe.ds.Vector<Int>(n);
			surface.shading = new haxe.ds.Vector<Int>(n);
			surface.uvs = new haxe.ds.Vector<Float>(6 * n);
			surface.faceNormals = new haxe.ds.Vector<Float>(3 * n);
			surface.vertexNormals = new haxe.ds.Vector<Float>(9 * n);
			for (f in 0...n) {
				for (k in 0...3)
					surface.corners[3 * f + k] = input.U32();
				surface.edges[f] = input.U8();
				surface.shading[f] = input.U8();
				for (k in 0...6)
					surface.uvs[6 * f + k] = input.Float();
				for (k in 0...3)
					surface.faceNormals[3 * f + k] = input.Float();
				for (k in 0...9)
					surface.vertexNormals[9 * f + k] = input.Float();
			}
			m.surfaces.push(surface);
		}
		return m;
	}
}
