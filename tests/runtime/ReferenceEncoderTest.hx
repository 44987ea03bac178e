import com.quarnell.ombrisk3d.scene.KSceneRecordCodes.*;
import haxe.io.Bytes;
import sys.io.File;

/**
 * The reference encoder writes what the publisher writes: the scene of
 * tests/runtime/referencescene.h, value for value, must come out as the
 * bytes of the stream the publisher made of it in data mode.
 *   haxe -cp runtime -cp runtime/tools -cp tests/runtime --run ReferenceEncoderTest <published data> <texture image>
 * On a difference it names the first byte that differs and the record the
 * encoder was writing there.
 */
class ReferenceEncoderTest {
	static var ZERO = [0.0, 0.0, 0.0];
	static var ONE = [1.0, 1.0, 1.0];
	static var STILL:Array<ReferenceSceneEncoder.Track> = [[], [], []];

	static function main() {
		var args = Sys.args();
		if (args.length != 2) {
			Sys.stderr().writeString("usage: ReferenceEncoderTest <published data> <texture image>\n");
			Sys.exit(2);
		}
		var published = haxe.zip.Uncompress.run(File.getBytes(args[0]));
		var encoder = Scene(File.getBytes(args[1]));
		var written = encoder.GetBytes();
		var length = published.length < written.length ? published.length : written.length;
		var at = 0;
		while (at < length && published.get(at) == written.get(at))
			at++;
		if (at == length && published.length == written.length) {
			Sys.println('the reference encoder writes the publisher\'s ${published.length} bytes');
			return;
		}
		var record = -1;
		var code = -1;
		for (start in encoder.recordStarts)
			if (start.offset <= at) {
				record = start.offset;
				code = start.code;
			}
		Sys.println('the streams differ at byte $at (publisher ${published.length} bytes, encoder ${written.length}), in record $code from byte $record');
		Sys.println('  publisher: ' + Hex(published, at));
		Sys.println('  encoder:   ' + Hex(written, at));
		Sys.exit(1);
	}

	static function Hex(bytes:Bytes, at:Int):String {
		var text = "";
		for (i in at...(at + 16 < bytes.length ? at + 16 : bytes.length))
			text += StringTools.hex(bytes.get(i), 2) + " ";
		return text;
	}

	static function Key(frame:Int, value:Array<Float>, interpolation:Int, easing:Int):ReferenceSceneEncoder.Key {
		return {frame: frame, value: value, interpolation: interpolation, easing: easing};
	}

	static function Scene(image:Bytes):ReferenceSceneEncoder {
		var s = new ReferenceSceneEncoder().Header(0x203040, 640, 300, 0, 0, 0x118, 24, 120, 0);
		s.Ambient(0x101010);
		s.Material(1, 0xCC2200, 1.0, 0xFFFFFF, 0x4, 0, 1, 1, 0.25, 20).MaterialLines(0x0000FF, 2.0, 0.5);
		s.Material(2, 0x22CC00, 1.0, 0xFFFFFF, 0x4, 0, 2, 1, 0.25, 20).MaterialLines(0x0000FF, 2.0, 0.5).CartoonShader(4, 0x000000, 3.0)
			.SurfacePoints(0xFFFF00, 2.0);
		s.Material(3, 0xFFFFFF, 1.0, 0xFFFFFF, 0x4, 0, 3, 1, 0.25, 20).MaterialLines(0x0000FF, 2.0, 0.5).MaterialTexture(20, 1);

		var smooth = ReferenceSceneEncoder.SmoothCosine(30);
		var resource = (id:Int) -> s.Resource(id).SmoothAngle(smooth);
		resource(101).Torus(1.0, 0.25, 6, 8, 1).ResourceMaterial(1, false, 0.5);
		resource(102).TiledTorus(1.0, 0.25, 6, 8, 2, [1, 1, 0, 2, 1, 1]).ResourceMaterial(1, false, 0.5);
		resource(103).Plane(1.0, 3, 2).ResourceMaterial(1, false, 0.5);
		resource(104).TiledPlane(1.0, 4, 1, [1, 1, 0, 1, 1, 1]).ResourceMaterial(1, false, 0.5);
		resource(105).TexturedPlane(1.0, 2.0, 2, 3, 1).ResourceMaterial(1, false, 0.5);
		resource(106).Box(1.0).ResourceMaterial(1, false, 0.5);
		resource(107).SegmentedBox(1.0, 2, 2).ResourceMaterial(1, false, 0.5);
		resource(108).TilledBox(false, 4, 1.0, 3, [1, 1, 0, 1, 1, 0]).ResourceMaterial(1, false, 0.5);
		resource(109).TilledBox(true, 2, 1.0, 3, [2, 1, 1, 1, 2, 0]).ResourceMaterial(1, false, 0.5);
		resource(110).Sphere(0.5, 8, 1).ResourceMaterial(1, false, 0.5);
		resource(111).TiledSphere(0.5, 8, 1, [1, 1, 0, 1, 1, 1]).ResourceMaterial(1, false, 0.5);
		resource(112).ExtrudedSphere(0.5, 6, 0x5, 50, 60, 0.125, 0.5).ResourceMaterial(1, false, 0.5);
		resource(113).FullCylinder(0.5, 1.0, 8, 1).ResourceMaterial(1, false, 0.5);
		resource(114).SlicedCylinder(0.5, 1.0, 8, 270, 0).ResourceMaterial(1, false, 0.5);
		resource(115).Arrow(0, 2.5, 4, 0.25, 0.25, 0.75, 0.5).ResourceMaterial(1, false, 0.5);
		resource(116).Gear(6, 0.25, 0.5, 1.0, 0.25, 0.5, 1, 30, 0.125).ResourceMaterial(1, false, 0.5);
		// The profiles in scene units, y upwards (a y of 0 goes out as -0).
		resource(117).Extrude(RECORD_RADIAL_EXTRUDE, [[[0.5, -0.0], [1.0, -0.0], [1.0, -0.5]]], 0.5, 6, 0x0C, true).ResourceMaterial(1, false, 0.5);
		resource(118).Extrude(RECORD_LINEAR_EXTRUDE, [[[0.0, -0.0], [1.0, -0.0], [1.0, -1.0], [0.0, -1.0]]], 0.25, 2, 0x0F, true)
			.ResourceMaterial(1, false, 0.5);
		resource(119).Mesh([0, 0, 0, 1, 0, 0, 0, 1, 0], [{a: 0, b: 1, c: 2, flags: 0x5}], false).ResourceMaterial(1, false, 0.5);
		s.ResourceArray(120, [[121, 0.5, 0, 0]]).SmoothAngle(smooth).ResourceMaterial(0, false, 0.5);
		resource(121).Extrude(RECORD_LINEAR_EXTRUDE, [[[0.0, 0.0], [1.0, 0.0], [0.0, 1.0], [0.0]]], 0.25, 2, 0x07, false).ResourceMaterial(1, false, 0.5);

		s.Group(0xA00001, 0, [[1, 0, 0], ZERO, ONE], STILL).GroupPivot([0.5, 0, 0]);
		s.Group(0xA00002, 0xA00001, [ZERO, ZERO, [2, 2, 2]], STILL);

		var tween = [0.5, -1, -1];
		var at = (i:Int) -> [[i * 1.0, 0, 0], ZERO, ONE];
		s.Instance(1, 101, 0xA00002, 0, at(0), STILL).InstancePivot([0.25, 0.25, 0]).LinkClick("http://example.com/a?b=c", 1)
			.MouseOver(RECORD_MOUSE_OVER_COLOR, 12, 2, tween, [0xFF8800]);
		s.Instance(2, 102, 0xA00002, 0, at(1), [[Key(1, [0, 0, 0], 0, 0), Key(60, [3, 0, 0], 1, 3)], [], []])
			.PhotoTargetClick(12, 0x600002)
			.MouseOver(RECORD_MOUSE_OVER_LINES_COLOR, 12, 2, tween, [0x00FF00]);
		s.Instance(3, 103, 0, 0, at(2), STILL).MouseOver(RECORD_MOUSE_OVER_MOVE, 12, 2, tween, [0, 0, 0.5]);
		s.Instance(4, 104, 0, 0, at(3), STILL).MouseOver(RECORD_MOUSE_OVER_ROTATE, 12, 2, tween, [0, 0, 90]);
		s.Instance(5, 105, 0, 0, at(4), STILL).MouseOver(RECORD_MOUSE_OVER_SCALE, 12, 2, tween, [1.5, 1.5, 1.5]);
		s.Instance(6, 106, 0, 0, at(5), STILL).MouseOverSwitch(6);
		s.Instance(7, 107, 0, 0, at(6), STILL).MouseOverPause();
		for (i in 7...20)
			s.Instance(i + 1, 101 + i, 0, 0, at(i), STILL);

		s.Camera(0, 30, 0x600001, [], [], []).CameraMouseInput([0, 0, 0, 0, 0, 0, -1, 5, 0.5]);
		s.Camera(1, 45, 0x600002, [], [], []);
		s.Camera(3, 30, 0x600003, [], [], []).PresentationCamera([0, 0, 1], 1);
		s.MainCamera(0x600002);
		s.Light(0, 0xFFEEDD, 0x400001, [], []);
		s.Light(1, 0x8080FF, 0x400002, [], []);
		s.Texture(true, 20, image);
		return s.End();
	}
}
