import com.quarnell.ombrisk3d.scene.KSceneRecordCodes.*;
import ReferenceSceneEncoder.Key;
import com.quarnell.ombrisk3d.camera.KCamera;
import com.quarnell.ombrisk3d.geometry.KClickEvent;
import com.quarnell.ombrisk3d.geometry.KGeometryResourceArray;
import com.quarnell.ombrisk3d.geometry.KGeometrySurface;
import com.quarnell.ombrisk3d.geometry.KMouseOverEvent;
import com.quarnell.ombrisk3d.material.KMaterial;
import com.quarnell.ombrisk3d.math.KMatrix;
import com.quarnell.ombrisk3d.scene.KScene;
import com.quarnell.ombrisk3d.scene.KSceneHeader;
import com.quarnell.ombrisk3d.scene.KSceneStreamReader;
import com.quarnell.ombrisk3d.scene.KStaticView;
import com.quarnell.ombrisk3d.scene.KTimeline;
import com.quarnell.ombrisk3d.spline.KBezierControlPoint;
import com.quarnell.ombrisk3d.spline.KBezierSpline;
import haxe.io.Bytes;

/**
 * The runtime's scene under `haxe --interp`: the reader over a stream of
 * every record kind and over broken streams, the resolution of ids, the
 * tracks, the transform chain, the cameras, the static views, the
 * timeline and the oracle text.
 *
 *   haxe -cp runtime -cp runtime/tools -cp tests/runtime --run SceneInterpTest
 */
class SceneInterpTest {
	static var passed = 0;
	static var failed = 0;

	static inline var GROUP_A = 0xA00001;
	static inline var GROUP_B = 0xA00002;

	static var ZERO = [0.0, 0.0, 0.0];
	static var ONE = [1.0, 1.0, 1.0];
	static var AT_ORIGIN = [[0.0, 0.0, 0.0], [0.0, 0.0, 0.0], [1.0, 1.0, 1.0]];

	static function main() {
		ReadsEveryRecordKind();
		ToleratesWhatTheStreamLacks();
		RepairsGroupsInsideThemselves();
		FailsCleanlyOnEveryCut();
		FailsOnCountsLargerThanTheData();
		FailsOnRecordsItCannotRead();
		EvaluatesTracks();
		ChainsTransforms();
		PlacesCameras();
		TellsAStillSceneFromAMovingOne();
		TellsFixedInstancesFromMovingOnes();
		BuildsStaticViews();
		RunsTheTimeline();
		WritesAndComparesOracleText();
		Sys.println('$passed passed, $failed failed');
		Sys.exit(failed == 0 ? 0 : 1);
	}

	static function Check(condition:Bool, what:String):Void {
		if (condition) {
			passed++;
		} else {
			failed++;
			Sys.println('FAILED: $what');
		}
	}

	static function Read(bytes:Bytes):{scene:KScene, error:String} {
		var reader = new KSceneStreamReader();
		try {
			var scene = reader.Read(bytes);
			return {scene: scene, error: reader.error};
		} catch (e:Dynamic) {
			return {scene: null, error: 'escaped: $e'};
		}
	}

	/** The scene of a stream that must read. */
	static function Scene(s:ReferenceSceneEncoder):KScene {
		var r = Read(s.End().GetBytes());
		if (r.scene == null)
			throw 'the stream does not read: ${r.error}';
		return r.scene;
	}

	static function Header():ReferenceSceneEncoder {
		return new ReferenceSceneEncoder().Header(0);
	}

	static function Near(a:Array<Float>, b:Array<Float>, tolerance = 1e-6):Bool {
		for (k in 0...a.length)
			if (!(Math.abs(a[k] - b[k]) <= tolerance))
				return false;
		return a.length == b.length;
	}

	/** The direction v turned by the upper 3 x 3 part of m. */
	static function Turn(m:KMatrix, v:Array<Float>):Array<Float> {
		var e = m.e;
		return [for (r in 0...3) e[r] * v[0] + e[4 + r] * v[1] + e[8 + r] * v[2]];
	}

	static function K(frame:Int, value:Array<Float>, ?interpolation = 0, ?easing = 0, ?parameters:Array<Float>, ?inTangent:Array<Float>,
			?outTangent:Array<Float>):Key {
		return {
			frame: frame,
			value: value,
			interpolation: interpolation,
			easing: easing,
			parameters: parameters,
			inTangent: inTangent,
			outTangent: outTangent
		};
	}

	// ------------------------------------------------------------------

	/** The scene of every record kind: every record counted, every field where it belongs. */
	static function ReadsEveryRecordKind() {
		var encoder = SceneFixtures.EveryRecordKind();
		var r = Read(encoder.GetBytes());
		Check(r.scene != null, 'the scene of every record kind reads (${r.error})');
		if (r.scene == null)
			return;
		var s = r.scene;

		// Every code the stream knows but the static view, which the main camera replaces.
		var known = [for (c in 1...54) if (c != 5 && c != 17 && c != 20 && c != 21 && c != 47) c];
		var missing = [for (c in known) if (!encoder.records.exists(c)) c];
		Check(missing.length == 0, 'the fixture writes every record kind but 5 (lacks $missing)');
		var wrong = [
			for (c in encoder.records.keys())
				if (c != 0 && s.recordCounts.get(c) != encoder.records.get(c)) '$c: ${s.recordCounts.get(c)} of ${encoder.records.get(c)}'
		];
		Check(wrong.length == 0 && !s.recordCounts.exists(0), 'the records of every code are counted: $wrong');
		Check(s.header.background == 0x203040 && s.header.totalFrames == SceneFixtures.TOTAL_FRAMES && s.ambient == 0x101010, "header and ambient");

		// Materials and textures.
		Check(s.materials.length == 3 && s.textures.length == 2, "three materials, two textures");
		var m = s.materials[1];
		Check(m.id == 2 && m.fillColour == 0x22CC00 && m.opacity == 0.5 && m.specularColour == 0x808080 && m.flags == 0xE
			&& m.blending == KMaterial.BM_ADD && m.fillShader == KMaterial.FST_CARTOON && m.shading == KMaterial.LT_FLAT
			&& Near([m.selfIllumination, m.shininess], [0.2, 40]), "material record 48");
		Check(m.linesColour == 0x0000FF && m.linesThickness == 2 && Near([m.shakingLinesRange], [0.05]), "lines record 49");
		Check(m.hasCartoonShader && m.cartoonLevels == 5 && m.cartoonLineThickness == 3, "cartoon record 50");
		Check(m.hasPoints && m.pointsFlags == 1 && m.pointsColour == 0xFFFF00 && m.pointsSize == 2, "points record 51");
		Check(!s.materials[0].hasCartoonShader && !s.materials[0].hasPoints && s.materials[0].texture == null, "a solid material has none of them");
		var textured = s.materials[2];
		Check(textured.textureId == 20 && textured.textureFlags == KMaterial.TEXTURE_ALPHA && textured.texture == s.textures[0],
			"texture record 52 names texture 20");
		Check(s.textures[0].alpha && !s.textures[1].alpha && s.textures[1].id == 21 && s.textures[0].image.sub(1, 3).toString() == "PNG",
			"texture records 19 with their images");

		// Resources: every one builds, the imported mesh as it was written.
		Check(s.resources.length == 21, '21 resources (${s.resources.length})');
		var built = s.BuildAllResources();
		Check(built == null, 'every resource builds ($built)');
		var array = Std.downcast(s.GetResource(100), KGeometryResourceArray);
		Check(array != null && array.elements.length == 3 && array.materialId == 1, "the text's array record 37 with its material");
		var mesh = s.GetResource(103);
		Check(mesh.vertexCount == 4 && mesh.surfaces.length == 1 && mesh.surfaces[0].faceCount == 2, "mesh record 15: 4 vertices, 2 faces");
		var f0 = mesh.surfaces[0].GetFace(0);
		var f1 = mesh.surfaces[0].GetFace(1);
		Check(f0.a == 0 && f0.b == 1 && f0.c == 2 && f1.a == 0 && f1.b == 2 && f1.c == 3, "the mesh keeps its winding");
		Check(f0.edgeFlags == 3 && f0.shadingFlags == 0 && f1.edgeFlags == 6 && f1.shadingFlags == KGeometrySurface.SMOOTH_FACE,
			"edge bits and the smooth face bit");
		Check(mesh.surfaces[0].hasTextureCoordinates && f1.uv[2] == 1 && f1.uv[3] == 1 && f1.uv[5] == 1, "its texture coordinates");
		Check(mesh.surfaces[0].materialId == 3 && Near([f0.normal[2]], [1]), "its material and normals");
		Check(s.GetResource(104).surfaces[0].distortionType == KGeometrySurface.DISTORTION_NOISE, "the torus's noise");

		// Groups and instances, with the records attached to them.
		Check(s.groups.length == 5 && s.instances.length == 20, "five groups, twenty instances");
		var g = s.groups;
		Check(g[0].group == null && g[1].group == g[0] && g[2].group == g[3] && g[3].group == null && g[4].group == null,
			"parents: A at the top, B in A, C in D that follows it, E in a group the stream lacks");
		Check(Near(g[0].pivot, [0.5, 0, 0]) && Near(g[1].pivot, [0, 0, 1]) && Near(g[2].pivot, ZERO), "group pivot records 12");
		Check(Near(g[1].baseScale, [2, 2, 2]) && g[0].positionSpline.keyCount == 3 && g[1].scaleSpline.keyCount == 2, "group layers and tracks");
		var i = s.instances;
		Check(i[0].resource == array && i[0].group == g[1] && Near(i[0].pivot, [0.25, 0.25, 0]) && Near(i[0].baseRotation, [0, 90, 0]),
			"instance 1: the text in group B, its pivot record 13");
		Check(i[0].click.type == KClickEvent.NAVIGATE_TO_URL && i[0].click.url == "http://example.com/a?b=c"
			&& i[0].click.linkTarget == KClickEvent.TARGET_BLANK, "link click record 46");
		Check(i[1].click.type == KClickEvent.PHOTO_TARGET && i[1].click.transition == 12 && i[1].click.cameraId == 3, "photo target click 45");
		var overs = [for (k in 0...7) i[k].mouseOver];
		Check([for (o in overs) o.kind].join(",") == "38,39,40,41,42,43,44", "mouse-over records 38 to 44");
		Check(overs[0].transition == 10 && overs[0].tween == 1 && Near(overs[0].tweenParameters, [1, -1, -1]) && overs[0].colour == 0xFF8800,
			"a colour mouse-over");
		Check(overs[1].colour == 0x00FF00 && overs[1].tween == 4 && Near(overs[3].vector, [0, 0, 90]) && Near(overs[4].vector, [1.5, 1.5, 1.5])
			&& overs[5].mode == KMouseOverEvent.DISABLE_LINES, "the values of the other mouse-overs");
		Check(i[0].parts.length == 2 && i[0].parts[1].resource.id == 102 && Near(i[0].parts[1].offset, [0.6, 0, 0]),
			"the text draws its two letters at their offsets, not the missing third");
		Check(i[19].resource == null && i[19].parts.length == 0, "an instance of a missing resource draws nothing");

		// Cameras, start view, lights.
		var c = s.cameras;
		Check([for (x in c) x.type].join(",") == "0,1,2,3" && c[1].fieldOfView == 45 && c[3].id == 4, "cameras of the four types");
		Check(c[0].userInput == null && Near(c[2].userInput, [-15, 15, 2, 0, 0, 0, -1, 5, 0.5]) && c[2].presentationRotation == null,
			"mouse input record 8");
		Check(Near(c[3].presentationRotation, [0, 0, 1]) && c[3].presentationFlags == KCamera.PRESENTATION_MOVING | KCamera.PRESENTATION_SCALING,
			"presentation record 9");
		Check(s.startCamera == c[1] && s.staticView == null && s.notes.length == 0, "main camera record 7: the target camera");
		Check(s.lights.length == 2 && s.lights[0].colour == 0xFFEEDD && s.lights[1].type == 1 && s.lights[1].rotationSpline.keyCount == 2,
			"light records 10");

		var records = Lambda.fold([for (c in known) encoder.records.exists(c) ? encoder.records.get(c) : 0], (a, b) -> a + b, 0);
		Check(s.Summary() == 'scene parsed: stage 640x300, 24 fps, 120 frames, background #203040, $records records; 3 materials, 2 textures, '
			+ "21 resources, 5 groups, 20 instances, 4 cameras, 2 lights; start: camera 2; codes "
			+ [for (c in known) '$c x${encoder.records.get(c)}'].join(" "),
			s.Summary());
	}

	/** Ids may name what comes later or never; what is missing changes nothing else. */
	static function ToleratesWhatTheStreamLacks() {
		var s = Scene(Header()
			.Material(1, 0xFFFFFF, 1, 0, 0, 0, 3, 1, 0.1, 20).MaterialLines(0, 1, 0.02).MaterialTexture(99, 0)
			.ResourceArray(10, [[11, 0, 0, 0], [12, 1, 0, 0]]).ResourceArray(11, [[10, 0, 0, 0]])
			.Resource(12).Box(1.0)
			.Instance(1, 10, 0, 0, AT_ORIGIN, [[], [], []])
			.Instance(2, 55, 0xA00009, 0, [[1, 2, 3], ZERO, ONE], [[], [], []])
			.Instance(3, 12, 0, 0, AT_ORIGIN, [[], [], []])
			.Instance(3, 12, 0, 0, [[7, 0, 0], ZERO, ONE], [[], [], []])
			.MainCamera(8));
		Check(s.materials[0].texture == null, "a texture not in the stream leaves the material without one");
		Check(s.instances[0].parts.length == 1 && s.instances[0].parts[0].resource.id == 12 && Near(s.instances[0].parts[0].offset, [1, 0, 0]),
			"an array element that is an array draws nothing; the mesh beside it draws");
		s.SetFrame(1);
		Check(s.instances[1].resource == null && s.instances[1].group == null && Near(s.instances[1].world.TransformPoint(0, 0, 0), [1, 2, 3]),
			"an instance of a missing resource in a missing group stands where its own layers put it");
		Check(s.instances.length == 4 && s.instances[3].parts.length == 1, "two instances of one id are both drawn");
		Check(s.startCamera == null && s.startView != null && s.startView.perspective && s.notes.length == 1 && s.notes[0].indexOf("main camera 8") >= 0,
			'a main camera that does not exist leaves the first perspective view, with a note (${s.notes})');
		var first = new KMatrix().Translate(0, 0, -10).RotateX(-80).RotateZ(-10);
		Check(Near(s.view.e.toArray(), first.e.toArray(), 1e-5), "the editor's first perspective view: -80 about x after -10 about z");
		var none = Scene(Header());
		none.SetFrame(1);
		Check(none.startCamera == null && Near(none.view.e.toArray(), first.e.toArray(), 1e-5) && none.notes.length == 0,
			"a stream without a start view starts in the same view");
		var both = Scene(Header().Camera(0, 30, 4, [], [], []).StaticView(false, ZERO, ZERO, 1).MainCamera(4));
		Check(both.startCamera == both.cameras[0] && both.staticView == null, "of a static view and a main camera the later record holds");
	}

	/** A group that is its own ancestor stands at the top; long chains evaluate. */
	static function RepairsGroupsInsideThemselves() {
		var still = [[], [], []];
		var s = Scene(Header()
			.Group(GROUP_A, GROUP_B, [[1, 0, 0], ZERO, ONE], still)
			.Group(GROUP_B, GROUP_A, [[0, 1, 0], ZERO, ONE], still)
			.Group(0xA00003, 0xA00003, [[0, 0, 1], ZERO, ONE], still)
			.Instance(1, 0, GROUP_B, 0, AT_ORIGIN, still));
		Check(s.groups[0].group == null && s.groups[1].group == s.groups[0] && s.groups[2].group == null,
			"the first group of a loop, and a group inside itself, lose their parents");
		Check(s.notes.length == 2 && s.notes[0].indexOf('group ${GROUP_A}') >= 0, 'one note each (${s.notes})');
		s.SetFrame(1);
		Check(Near(s.instances[0].world.TransformPoint(0, 0, 0), [1, 1, 0]), "the member stands under both groups");

		var chain = Header();
		var depth = 5000;
		for (k in 0...depth)
			chain.Group(0xA00001 + k, k + 1 < depth ? 0xA00002 + k : 0, [[1, 0, 0], ZERO, ONE], still);
		chain.Instance(1, 0, 0xA00001, 0, AT_ORIGIN, still);
		var deep = Scene(chain);
		deep.SetFrame(1);
		Check(Near(deep.instances[0].world.TransformPoint(0, 0, 0), [depth, 0, 0]), 'a chain of $depth groups, each after its member');
	}

	/** A stream cut at any byte fails with a message and nothing escapes. */
	static function FailsCleanlyOnEveryCut() {
		var stream = SceneFixtures.EveryRecordKind().GetBytes();
		var clean = 0;
		var shown = 0;
		for (n in 0...stream.length) {
			var r = Read(stream.sub(0, n));
			var ok = r.scene == null && r.error != null && (StringTools.startsWith(r.error, "header: ") || StringTools.startsWith(r.error, "record "))
				&& (r.error.indexOf("unexpected end of data") >= 0 || r.error.indexOf(" exceeds the ") >= 0);
			if (ok)
				clean++;
			else if (shown++ < 5)
				Check(false, 'cut at $n: ${r.scene != null ? "read a scene" : r.error}');
		}
		Check(clean == stream.length, 'every one of the ${stream.length} cuts fails cleanly ($clean do)');
		Check(Read(Bytes.ofHex(stream.toHex() + "ffff0102")).scene != null, "bytes after the end record are not read");
	}

	/** Every count and length the stream carries is checked against the bytes left. */
	static function FailsOnCountsLargerThanTheData() {
		// A camera with one key: the key count of its first track is at 42.
		var keyAt = ReferenceSceneEncoder.HEADER_SIZE + 2 + 1 + 4 + 4;
		for (c in [
			{count: 1, ok: true, what: "one key that is there"},
			{count: 2, ok: false, what: "two keys where one is"},
			{count: 0x7FFFFFFF, ok: false, what: "2^31 - 1 keys"},
			{count: 0x80000000, ok: false, what: "2^31 keys (negative as a signed count)"},
			{count: 0xFFFFFFFF, ok: false, what: "2^32 - 1 keys"},
			// 79536432 keys of 54 bytes wrap a 32-bit size to 32 bytes, fewer than there are.
			{count: 79536432, ok: false, what: "a count whose byte size wraps 32 bits"},
		]) {
			var stream = Header().Camera(0, 30, 1, [K(1, ZERO)], [], []).End().GetBytes();
			stream.setInt32(keyAt, c.count);
			var r = Read(stream);
			Check(c.ok ? r.scene != null : r.error != null && r.error.indexOf("key count") >= 0, '${c.what}: ${r.error}');
		}
		// Each other count, set far beyond the stream at its place in a record.
		var at = ReferenceSceneEncoder.HEADER_SIZE + 2;
		var mesh = Header().Resource(1).Mesh([0, 0, 0, 1, 0, 0, 0, 1, 0], [{a: 0, b: 1, c: 2, flags: 0}], false).End().GetBytes();
		var resourceAt = at + 4 + 2;
		var cases:Array<{what:String, stream:Bytes, field:Int, size:Int, message:String}> = [
			{what: "vertices", stream: mesh, field: resourceAt, size: 4, message: "vertex count 4294967295"},
			{what: "faces", stream: mesh, field: resourceAt + 4 + 36, size: 4, message: "face count 4294967295"},
			{what: "texture image", stream: Header().Texture(false, 1, Bytes.alloc(3)).End().GetBytes(), field: at + 5, size: 4, message: "image length 4294967295"},
			{what: "array elements", stream: Header().ResourceArray(1, [[2, 0, 0, 0]]).End().GetBytes(), field: at + 4, size: 2, message: "element count 65535"},
			{what: "contours", stream: Header().Resource(1).Contours(RECORD_LINEAR_EXTRUDE, [[0, 0, 1, 0, 1, 1]], 1, 1, 3).End().GetBytes(), field: resourceAt, size: 2, message: "contour count 65535"},
			{what: "contour points", stream: Header().Resource(1).Contours(RECORD_LINEAR_EXTRUDE, [[0, 0, 1, 0, 1, 1]], 1, 1, 3).End().GetBytes(), field: resourceAt + 2, size: 2, message: "point count 65535"},
			{what: "URL", stream: Header().Instance(1, 1, 0, 0, AT_ORIGIN, [[], [], []]).LinkClick("abc", 0).End().GetBytes(), field: at + 13 + 36 + 12 + 2, size: 2, message: "unexpected end of data"},
		];
		for (c in cases) {
			var stream = Bytes.ofHex(c.stream.toHex());
			if (c.size == 4)
				stream.setInt32(c.field, -1);
			else
				stream.setUInt16(c.field, 0xFFFF);
			var r = Read(stream);
			Check(r.scene == null && r.error != null && r.error.indexOf(c.message) >= 0, '${c.what}: ${r.error}');
		}
	}

	/** Codes it does not know, records that belong to nothing, values no stream can hold. */
	static function FailsOnRecordsItCannotRead() {
		for (code in [17, 20, 21, 47, 54, 1000, 65535]) {
			var r = Read(Header().Code(code).U32(1).End().GetBytes());
			Check(r.scene == null && r.error == 'record $code at byte 31: unknown record code $code at byte 31', 'code $code: ${r.error}');
		}
		var owners = [
			8 => "camera", 9 => "camera", 12 => "group", 13 => "instance", 15 => "resource", 16 => "resource", 24 => "resource", 38 => "instance",
			43 => "instance", 44 => "instance", 45 => "instance", 46 => "instance", 49 => "material", 50 => "material", 51 => "material",
			52 => "material", 53 => "resource"
		];
		for (code in owners.keys()) {
			// Objects of every other kind come before it.
			var stream = Header();
			if (owners[code] != "material")
				stream.Material(1, 0, 1, 0, 0, 0, 1, 1, 0, 0);
			if (owners[code] != "resource")
				stream.Resource(1);
			if (owners[code] != "group")
				stream.Group(GROUP_A, 0, AT_ORIGIN, [[], [], []]);
			if (owners[code] != "instance")
				stream.Instance(1, 1, 0, 0, AT_ORIGIN, [[], [], []]);
			if (owners[code] != "camera")
				stream.Camera(0, 30, 1, [], [], []);
			var r = Read(stream.Code(code).U32(0).U32(0).End().GetBytes());
			Check(r.scene == null && r.error != null && r.error.indexOf('record $code at byte') >= 0 && r.error.indexOf('belongs to no ${owners[code]}') >= 0,
				'record $code without its ${owners[code]}: ${r.error}');
		}
		var cases:Array<{what:String, stream:Bytes, message:String}> = [
			{what: "no end record", stream: Header().Ambient(0).GetBytes(), message: "unexpected end of data"},
			{what: "no bytes at all", stream: Bytes.alloc(0), message: "header: unexpected end of data"},
			{
				what: "a face naming a vertex the mesh lacks",
				stream: Header().Resource(1).Mesh([0, 0, 0, 1, 0, 0, 0, 1, 0], [{a: 0, b: 1, c: 3, flags: 0}], false).End().GetBytes(),
				message: "record 15 at byte 37: face 0 names vertex 3 of 3"
			},
		];
		for (c in cases) {
			var r = Read(c.stream);
			Check(r.scene == null && r.error != null && r.error.indexOf(c.message) >= 0, '${c.what}: ${r.error}');
		}
		// A mesh of more vertices than 16-bit indices reach takes 32-bit ones.
		var positions = [for (k in 0...3 * 65536) 0.0];
		var wide = Read(Header().Resource(1).Mesh(positions, [{a: 65535, b: 1, c: 2, flags: 7}], false).End().GetBytes());
		Check(wide.scene != null && wide.scene.BuildAllResources() == null && wide.scene.resources[0].surfaces[0].GetFace(0).a == 65535,
			'a mesh of 65536 vertices indexes with 32 bits (${wide.error})');
	}

	/** A track's value at any frame, as the editor evaluates it. */
	static function EvaluatesTracks() {
		var track = (keys:Array<Key>) -> {
			var t = new KBezierSpline();
			for (k in keys) {
				var key = new KBezierControlPoint();
				key.frame = k.frame;
				key.value = k.value;
				key.interpolation = k.interpolation;
				key.easing = k.easing;
				if (k.parameters != null) {
					key.easingParam1 = k.parameters[0];
					key.easingParam2 = k.parameters[1];
					key.easingParam3 = k.parameters[2];
				}
				if (k.inTangent != null)
					key.inTangent = k.inTangent;
				if (k.outTangent != null)
					key.outTangent = k.outTangent;
				t.AddKey(key);
			}
			return t;
		};
		var linear = [K(2, [0, 0, 0], 1), K(3, [10, 20, -10], 1)];
		var bezier = [K(2, [0, 0, 0]), K(3, [10, 0, 0])];
		var cases:Array<{what:String, keys:Array<Key>, frame:Float, value:Array<Float>}> = [
			{what: "no keys: the fallback", keys: [], frame: 7, value: [1, 1, 1]},
			{what: "one key at every frame", keys: [K(5, [1, 2, 3])], frame: 1, value: [1, 2, 3]},
			{what: "before the first key", keys: linear, frame: 1, value: [0, 0, 0]},
			{what: "on the first key", keys: linear, frame: 2, value: [0, 0, 0]},
			{what: "linear half way", keys: linear, frame: 2.5, value: [5, 10, -5]},
			{what: "on the last key", keys: linear, frame: 3, value: [10, 20, -10]},
			{what: "after the last key", keys: linear, frame: 400, value: [10, 20, -10]},
			{what: "Bezier without tangents half way", keys: bezier, frame: 2.5, value: [5, 0, 0]},
			{what: "Bezier without tangents at a quarter", keys: bezier, frame: 2.25, value: [1.5625, 0, 0]},
			{
				what: "Bezier through the first key's out-tangent and the second key's in-tangent",
				keys: [K(1, [0, 0, 0], 0, 0, null, null, [3, 0, 0]), K(3, [0, 0, 0], 1, 0, null, [0, 3, 0])],
				frame: 2,
				value: [1.125, 1.125, 0]
			},
			{what: "ease in of the first key", keys: [K(1, [0, 0, 0], 1, 1, [1, -1, -1]), K(3, [8, 0, 0], 1, 2, [1, -1, -1])], frame: 2, value: [6, 0, 0]},
			{what: "ease out of the first key", keys: [K(1, [0, 0, 0], 1, 2, [1, -1, -1]), K(3, [8, 0, 0], 1, 1)], frame: 2, value: [2, 0, 0]},
			{what: "a bounce without bounces is a cube", keys: [K(1, [0, 0, 0], 1, 4, [0, 0, 0]), K(5, [64, 0, 0], 1)], frame: 2, value: [1, 0, 0]},
			{what: "an easing type beyond the curves eases nothing", keys: [K(1, [0, 0, 0], 1, 9, [1, 1, 1]), K(3, [8, 0, 0], 1)], frame: 2, value: [4, 0, 0]},
			{what: "keys far apart", keys: [K(-2147483647, [0, 0, 0], 1), K(2147483647, [2, 0, 0], 1)], frame: 0, value: [1, 0, 0]},
			{what: "keys out of order give a key's value", keys: [K(5, [1, 0, 0], 1), K(3, [2, 0, 0], 1)], frame: 4, value: [1, 0, 0]},
			{what: "two keys on one frame", keys: [K(3, [1, 0, 0], 1), K(3, [2, 0, 0], 1), K(5, [4, 0, 0], 1)], frame: 4, value: [3, 0, 0]},
		];
		for (c in cases) {
			var v = track(c.keys).Evaluate(c.frame, [1, 1, 1]);
			Check(Near(v, c.value, 1e-6), '${c.what}: $v, not ${c.value}');
		}
		// The values are 32-bit floats, as the editor stores them.
		var third = track([K(1, [0, 0, 0], 1), K(4, [1, 0, 0], 1)]).Evaluate(2, ZERO)[0];
		Check(third == com.quarnell.ombrisk3d.math.KFloat32.Round(1 / 3), 'a third is the float nearest to it ($third)');
	}

	/** parent x [pivot, position, rotation z y x, scale, -pivot] x [base position, rotation, scale]. */
	static function ChainsTransforms() {
		var still = [[], [], []];
		var turn = (z:Float) -> [[], [K(1, [0, 0, z], 1)], []];
		var s = Scene(Header()
			.Group(GROUP_A, 0, [[0, 0, 10], ZERO, ONE], [[K(1, [0, 0, 0], 1), K(11, [10, 0, 0], 1)], [], []])
			.Group(GROUP_B, GROUP_A, [ZERO, [0, 0, 90], ONE], still)
			.Instance(1, 0, 0, 0, AT_ORIGIN, turn(90)).InstancePivot([1, 0, 0])
			.Instance(2, 0, 0, 0, [[5, 0, 0], ZERO, ONE], turn(90))
			.Instance(3, 0, GROUP_B, 0, [[1, 0, 0], ZERO, ONE], still)
			.Instance(4, 0, 0, 0, [ZERO, ZERO, [2, 3, 4]], [[], [], [K(1, [0.5, 0.5, 0.5], 1)]]).InstancePivot([2, 0, 0])
			.Instance(5, 0, 0, 0, [ZERO, [90, 0, 0], ONE], [[], [K(1, [0, 90, 0], 1)], []]));
		s.SetFrame(1);
		var w = [for (i in s.instances) i.world];
		Check(Near(w[0].TransformPoint(1, 0, 0), [1, 0, 0]) && Near(w[0].TransformPoint(2, 0, 0), [1, 1, 0]),
			"the animated turn acts about the pivot: (1, 0, 0) stays, (2, 0, 0) goes to (1, 1, 0)");
		Check(Near(w[1].TransformPoint(0, 0, 0), [0, 5, 0]), "the base layer acts before the animated one: the origin lands at (0, 5, 0)");
		Check(Near(w[2].TransformPoint(0, 0, 0), [0, 1, 10]), "nested groups: the outer group's layers, then the inner group's, then the instance's");
		Check(Near(w[3].TransformPoint(1, 1, 1), [2, 1.5, 2]), "scales: the base layer's, then the animated one about the pivot");
		Check(Near(w[4].TransformPoint(0, 1, 0), [1, 0, 0]), "the base turn first, the animated turn after it");
		s.SetFrame(6);
		Check(Near(s.instances[2].world.TransformPoint(0, 0, 0), [5, 1, 10]), "moving the outer group moves its members at every frame");
		Check(Near(s.groups[1].world.TransformPoint(1, 0, 0), [5, 1, 10]), "a group's own world matrix is its members' frame");
	}

	/** The four camera types: placement, view and projection. */
	static function PlacesCameras() {
		var s = Scene(Header()
			.Camera(0, 30, 1, [], [], [])
			.Camera(1, 30, 2, [], [], [])
			.Camera(1, 40, 3, [K(1, [0, -5, 0])], [K(1, [0, 0, 0])], [K(1, [0, 0, 90], 1)])
			.Camera(2, 40, 4, [K(1, [0, -5, 0])], [K(1, [0, 0, 0])], [K(1, [0, 0, 90], 1)])
			.Camera(3, 40, 5, [K(1, [0, -5, 0])], [K(1, [0, 0, 0])], [K(1, [0, 0, 90], 1)])
			.Camera(0, 60, 6, [K(1, [1, 2, 3]), K(11, [11, 2, 3])], [], [K(1, [90, 0, 0], 1)]));
		s.SetFrame(1);
		var c = s.cameras;
		for (k in 0...2) {
			var v = c[k].view;
			Check(Near(v.TransformPoint(5, 0, 0), [0, 0, k == 0 ? -5 : -7], 1e-5) && Near(Turn(v, [0, 0, 1]), [0, 1, 0], 1e-6),
				'a new ${k == 0 ? "free" : "target"} camera looks along +x with +z up from ${k == 0 ? "the origin" : "(-2, 0, 0)"}');
		}
		var rolled = c[2].view;
		Check(Near(Turn(rolled, [0, 1, 0]), [0, 0, -1], 1e-6) && Near(Turn(rolled, [1, 0, 0]), [0, 1, 0], 1e-6)
			&& Near(Turn(rolled, [0, 0, 1]), [-1, 0, 0], 1e-6), "a roll of 90 turns the up vector from +z to the side vector, +x");
		for (k in 3...5)
			Check(Near(c[k].view.e.toArray(), rolled.e.toArray(), 1e-12) && Near(c[k].world.e.toArray(), c[2].world.e.toArray(), 1e-12),
				'the ${k == 3 ? "photo target" : "presentation"} camera is placed as a target camera');
		for (k in 0...c.length) {
			var product = c[k].world.Clone().Multiply(c[k].view);
			Check(Near(product.e.toArray(), new KMatrix().e.toArray(), 1e-5), 'camera ${c[k].id}: its placement undoes its view');
		}
		s.SetFrame(6);
		Check(Near(c[5].view.TransformPoint(6, 3, 3), [0, 0, -1], 1e-5), "a free camera moves with its track and looks along +y when turned 90 about x");
		var p = c[5].GetProjection(2, 0.5, 100).e;
		var cot = 1 / Math.tan(30 * Math.PI / 180);
		Check(Math.abs(p[5] - cot) < 1e-12 && Math.abs(p[0] - cot / 2) < 1e-12 && p[11] == -1 && p[15] == 0
			&& Math.abs(p[10] + 100.5 / 99.5) < 1e-12 && Math.abs(p[14] + 100 / 99.5) < 1e-12, "the projection of a 60 degree camera at aspect 2");
		Check(Near(s.projection.e.toArray(), new KMatrix().Perspective(30, 640 / 300, 0.001, 50).e.toArray(), 1e-4)
			|| s.startCamera == null, "the start view's projection takes the stage's aspect");
	}

	/** A scene is still when no track of its groups, instances, cameras or lights has more than one key. */
	static function TellsAStillSceneFromAMovingOne() {
		var two = [K(1, [0, 0, 0]), K(9, [1, 0, 0])];
		var one = [K(5, [1, 2, 3])];
		var cases:Array<{what:String, still:Bool, scene:ReferenceSceneEncoder}> = [
			{what: "a scene of nothing", still: true, scene: Header()},
			{
				what: "tracks of one key everywhere",
				still: true,
				scene: Header().Group(1, 0, AT_ORIGIN, [one, one, one]).Instance(10, 0, 1, 0, AT_ORIGIN, [one, [], one])
					.Camera(0, 30, 2, one, one, one).Light(0, 0xFFFFFF, 3, one, one)
			},
			{what: "a group that moves", still: false, scene: Header().Group(1, 0, AT_ORIGIN, [[], two, []])},
			{what: "an instance that grows", still: false, scene: Header().Instance(10, 0, 0, 0, AT_ORIGIN, [[], [], two])},
			{what: "a camera whose target moves", still: false, scene: Header().Camera(1, 30, 2, one, two, [])},
			{what: "a light that turns", still: false, scene: Header().Light(1, 0xFFFFFF, 3, [], two)},
		];
		for (c in cases) {
			var scene = Scene(c.scene);
			Check(scene.IsStill() == c.still, '${c.what}: ${c.still ? "still" : "not still"}');
		}
	}

	/**
	 * An instance stands where it is when no track of it or of a group above
	 * it has more than one key and the mouse over it does not move, turn or
	 * scale it; the others of the scene do not matter.
	 */
	static function TellsFixedInstancesFromMovingOnes() {
		var two = [K(1, [0, 0, 0]), K(9, [1, 0, 0])];
		var one = [K(5, [1, 2, 3])];
		var fixed = (s:ReferenceSceneEncoder) -> [for (i in Scene(s).instances) i.fixed];
		var cases:Array<{what:String, scene:ReferenceSceneEncoder, fixed:Array<Bool>}> = [
			{
				what: "tracks of one key, beside an instance that turns and a camera that moves",
				scene: Header().Instance(1, 0, 0, 0, AT_ORIGIN, [one, [], one]).Instance(2, 0, 0, 0, AT_ORIGIN, [[], two, []])
					.Camera(0, 30, 3, two, [], []),
				fixed: [true, false]
			},
			{
				what: "in a still group inside a moving one, and in the still group above it",
				scene: Header().Group(1, 0, AT_ORIGIN, [[], [], [one[0], K(7, [2, 2, 2])]]).Group(2, 1, AT_ORIGIN, [one, [], []])
					.Group(3, 0, AT_ORIGIN, [one, one, one]).Instance(10, 0, 2, 0, AT_ORIGIN, [[], [], []])
					.Instance(11, 0, 3, 0, AT_ORIGIN, [[], [], []]),
				fixed: [false, true]
			},
			{
				what: "groups inside each other in a loop, one of them moving",
				scene: Header().Group(1, 2, AT_ORIGIN, [[], [], []]).Group(2, 1, AT_ORIGIN, [two, [], []])
					.Instance(10, 0, 1, 0, AT_ORIGIN, [[], [], []]).Instance(11, 0, 2, 0, AT_ORIGIN, [[], [], []]),
				// the loop is cut above group 1, the first in the stream: group 2, which moves, stands in it
				fixed: [true, false]
			},
			{
				what: "the mouse over them changes a colour, moves, turns or scales them",
				scene: Header().Instance(1, 0, 0, 0, AT_ORIGIN, [[], [], []]).MouseOver(RECORD_MOUSE_OVER_COLOR, 10, 0, [0, 0, 0], [0xFFFFFF])
					.Instance(2, 0, 0, 0, AT_ORIGIN, [[], [], []]).MouseOver(RECORD_MOUSE_OVER_MOVE, 10, 0, [0, 0, 0], [2, 0, 0])
					.Instance(3, 0, 0, 0, AT_ORIGIN, [[], [], []]).MouseOver(RECORD_MOUSE_OVER_ROTATE, 10, 0, [0, 0, 0], [0, 0, 90])
					.Instance(4, 0, 0, 0, AT_ORIGIN, [[], [], []]).MouseOver(RECORD_MOUSE_OVER_SCALE, 10, 0, [0, 0, 0], [3, 3, 3]),
				fixed: [true, false, false, false]
			},
		];
		for (c in cases) {
			var got = fixed(c.scene);
			Check(got.toString() == c.fixed.toString(), '${c.what}: fixed ${c.fixed}, got $got');
		}
	}

	/** The static view of record 5 in perspective and in every axis view of the editor. */
	static function BuildsStaticViews() {
		var view = (perspective:Bool, angles:Array<Float>, offset:Array<Float>, scale:Float) -> {
			var s = Scene(Header().StaticView(perspective, angles, offset, scale));
			s.SetFrame(1);
			return s;
		};
		var p = view(true, [0, 0, 0], [1, 0, 0], 1.0);
		Check(Near(p.view.TransformPoint(1, 0, 0), [30 / 11 + 1, 0, -10], 1e-5), "in perspective the zoom is the scale times 30 / 11");
		var cot = 1 / Math.tan(15 * Math.PI / 180);
		Check(Math.abs(p.projection.e[5] - cot) < 1e-9 && Math.abs(p.projection.e[0] - cot * 300 / 640) < 1e-9, "a perspective of 30 degrees");
		// The editor's axis views: the presets turned x, then y, then z, as
		// the editor's view turns them; the stream carries their Euler angles.
		var presets = [
			{name: "front", turn: [-90.0, 0, 0], looks: [0.0, 1, 0], up: [0.0, 0, 1]},
			{name: "back", turn: [-90.0, 0, 180], looks: [0.0, -1, 0], up: [0.0, 0, 1]},
			{name: "left", turn: [-90.0, 0, -90], looks: [-1.0, 0, 0], up: [0.0, 0, 1]},
			{name: "right", turn: [-90.0, 0, 90], looks: [1.0, 0, 0], up: [0.0, 0, 1]},
			{name: "top", turn: [0.0, 0, 0], looks: [0.0, 0, -1], up: [0.0, 1, 0]},
			{name: "bottom", turn: [180.0, 0, 0], looks: [0.0, 0, 1], up: [0.0, -1, 0]},
		];
		for (preset in presets) {
			var angles = new KMatrix().RotateX(preset.turn[0]).RotateY(preset.turn[1]).RotateZ(preset.turn[2]).GetRotation();
			var o = view(false, angles, [0, 0, 0], 2.0);
			Check(Near(Turn(o.view, preset.looks), [0, 0, -2], 1e-5) && Near(Turn(o.view, preset.up), [0, 2, 0], 1e-5),
				'the ${preset.name} view looks along ${preset.looks} with ${preset.up} up, at zoom 2');
			var e = o.projection.e;
			Check(Math.abs(e[0] - 300 / 640) < 1e-9 && e[5] == 1 && e[11] == 0 && e[15] == 1, 'the ${preset.name} view is orthographic from -aspect to aspect');
		}
	}

	/** Frames per second, total frames and the playback flags. */
	static function RunsTheTimeline() {
		var timeline = (flags:Int, fps:Int, frames:Float) -> {
			var h = new KSceneHeader();
			h.flags = flags;
			h.framesPerSecond = fps;
			h.totalFrames = frames;
			var t = new KTimeline(h);
			t.Start();
			return t;
		};
		var afterLoad = KSceneHeader.FLAG_PLAY_AFTER_LOAD;
		var loop = KSceneHeader.FLAG_LOOP;
		var mouse = KSceneHeader.FLAG_PLAY_ON_MOUSE_OVER;
		var cases:Array<{what:String, flags:Int, fps:Int, frames:Float, steps:Array<Dynamic>, frame:Float, playing:Bool}> = [
			{what: "plays after load at its rate", flags: afterLoad, fps: 24, frames: 500, steps: [0.5], frame: 13, playing: true},
			{what: "without the flag it stays on frame 1", flags: 0, fps: 24, frames: 500, steps: [2.0], frame: 1, playing: false},
			{what: "in fractions of frames", flags: afterLoad, fps: 10, frames: 500, steps: [0.025, 0.025], frame: 1.5, playing: true},
			{what: "stops on its last frame", flags: afterLoad, fps: 10, frames: 20, steps: [1.0, 1.5], frame: 20, playing: false},
			{what: "a loop starts again at frame 1", flags: afterLoad | loop, fps: 10, frames: 20, steps: [2.5], frame: 6, playing: true},
			{what: "a loop over many rounds", flags: afterLoad | loop, fps: 24, frames: 100, steps: [1000.0], frame: 1 + 24000 % 100, playing: true},
			{what: "the mouse over plays it", flags: mouse, fps: 10, frames: 100, steps: [1.0, true, 1.0], frame: 11, playing: true},
			{what: "leaving pauses it", flags: mouse | afterLoad, fps: 10, frames: 100, steps: [1.0, false, 1.0, true, 0.5], frame: 16, playing: true},
			{what: "the mouse means nothing without the flag", flags: afterLoad, fps: 10, frames: 100, steps: [false, 1.0], frame: 11, playing: true},
			{what: "time that runs back or is no number moves nothing", flags: afterLoad, fps: 10, frames: 100, steps: [-5.0, Math.NaN, 0.1], frame: 2, playing: true},
			{what: "a rate and a length of 0 are 1", flags: afterLoad | loop, fps: 0, frames: 0, steps: [0.5, 0.75], frame: 1.25, playing: true},
			// The tests' control: a frame shown and kept, whatever the flags.
			{what: "a frame shown stays", flags: afterLoad | loop, fps: 24, frames: 100, steps: [1.0, "show 12", 5.0], frame: 12, playing: false},
			{what: "a frame shown lies within the scene", flags: afterLoad, fps: 24, frames: 100, steps: ["show 900"], frame: 100, playing: false},
			{what: "and never before its first frame", flags: afterLoad, fps: 24, frames: 100, steps: ["show -3"], frame: 1, playing: false},
			{what: "the mouse does not move a frame shown", flags: mouse, fps: 10, frames: 100, steps: ["show 7.5", true, 1.0], frame: 7.5, playing: false},
		];
		for (c in cases) {
			var t = timeline(c.flags, c.fps, c.frames);
			for (step in c.steps)
				if (Std.isOfType(step, Bool))
					t.MouseOver(step);
				else if (Std.isOfType(step, String))
					t.ShowAndStop(Std.parseFloat((step : String).substr(5)));
				else
					t.Advance(step);
			Check(Math.abs(t.frame - c.frame) < 1e-9 && t.playing == c.playing, '${c.what}: frame ${t.frame}, playing ${t.playing}');
		}
	}

	/** The oracle text: what the runtime writes, and how two texts compare. */
	static function WritesAndComparesOracleText() {
		var s = Read(SceneFixtures.EveryRecordKind().GetBytes()).scene;
		var text = SceneOracle.Write(s, [1, 30.5, 120]);
		var lines = text.split("\n");
		var count = (prefix:String) -> Lambda.count(lines, l -> StringTools.startsWith(l, prefix));
		Check(lines[0] == SceneOracle.VERSION && lines[1] == "stage 640 300 aspect 2.13333333 near 0.00100000005 far 50", 'the head: ${lines.slice(0, 2)}');
		Check(count("object ") == 5 + 20 + 4 + 2 && count("frame ") == 3 && count("world instance ") == 60 && count("part instance ") == 3 * 20
			&& count("view camera ") == 12 && count("view start ") == 3 && lines[lines.length - 2] == "end", "every object at every frame");
		Check(text.indexOf("object instance 2 resource 103 group 10485763\n") >= 0 && text.indexOf("start camera 2\n") >= 0, "the object list");
		Check(text.indexOf("world instance 4 1 0 0 0 0 1 0 0 0 0 1 0 2 0 0 1\n") >= 0, "an instance's matrix in column order");
		Check(SceneOracle.Compare(text, text).length == 0 && SceneOracle.Frames(text).join(",") == "1,30.5,120", "a text agrees with itself");

		var nudge = (from:String, to:String) -> StringTools.replace(text, from, to);
		var cases = [
			{what: "a number within the tolerance", text: nudge("world instance 4 1 0", "world instance 4 1.000009 0"), differences: 0},
			{what: "within it relative to a large number", text: nudge(" 2 0 0 1\n", " 2.00002 0 0 1\n"), differences: 0},
			{what: "a number beyond it", text: nudge("world instance 4 1 0", "world instance 4 1.00002 0"), differences: 3},
			{what: "another id", text: nudge("object instance 2 resource 103", "object instance 2 resource 104"), differences: 1},
			{what: "a word for a number", text: nudge("world instance 4 1 0", "world instance 4 one 0"), differences: 3},
			{what: "a line less", text: nudge("start camera 2\n", ""), differences: 1},
		];
		for (c in cases) {
			var d = SceneOracle.Compare(c.text, text);
			Check(d.length >= c.differences && (c.differences == 0) == (d.length == 0), '${c.what}: ${d.length} differences ${d.slice(0, 2)}');
		}
		Check(SceneOracle.Compare("# a note\n\n" + text, text).length == 0, "comments and blank lines are no lines");
		for (c in [
			{v: 1.0, text: "1"}, {v: -2.5, text: "-2.5"}, {v: 0.1, text: "0.1"}, {v: 1 / 3, text: "0.333333333"},
			{v: 123456789.0, text: "123456789"}, {v: 1e9, text: "1e+09"}, {v: 1.5e-7, text: "1.5e-07"}, {v: 0.0001234, text: "0.0001234"},
			{v: -6.123233995736766e-17, text: "-6.123234e-17"}, {v: 2.999999999, text: "3"}, {v: 0.0, text: "0"},
		])
			Check(SceneOracle.Number(c.v) == c.text, 'number ${c.v} written as ${SceneOracle.Number(c.v)}, not ${c.text}');
	}
}
