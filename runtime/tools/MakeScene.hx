/**
 * Writes the zlib-compressed placeholder scene stream that a movie built
 * from the runtime sources embeds.
 *
 *   haxe -cp runtime/tools --run MakeScene <output file> [RRGGBB [width height offsetX offsetY]] [--records <kind>]
 *
 * By default the scene is black, 640 by 300 pixels, without offsets, with
 * an ambient light and a start view. The kinds of records, for the
 * end-to-end tests: "geometry", the largest meshes the editor builds
 * before the ambient light; "every-kind", the scene of every record kind
 * (SceneFixtures.EveryRecordKind, whose own header it keeps); "cut", a
 * stream that ends inside its ambient record; "huge-keys", a camera whose
 * track claims more keys than the stream holds; "bad-texture", a texture
 * whose bytes are no image; "empty", no scene data at all (an empty file);
 * "links", "hover" and "camera-input", the interaction scenes of
 * SceneFixtures (their own headers).
 */
class MakeScene {
	static function main() {
		var args = Sys.args();
		var kind = "placeholder";
		var at = args.indexOf("--records");
		if (at >= 0) {
			if (at + 1 >= args.length)
				Usage();
			kind = args[at + 1];
			args.splice(at, 2);
		}
		if (args.length != 1 && args.length != 2 && args.length != 6)
			Usage();
		var background = args.length > 1 ? Number("0x" + args[1], 0xFFFFFF) : 0x000000;
		var size = [640, 300, 0, 0];
		for (i in 2...args.length)
			size[i - 2] = Number(args[i], 0xFFFF);
		var scene = new ReferenceSceneEncoder().Header(background, size[0], size[1], size[2], size[3]);
		var stream = switch (kind) {
			case "placeholder":
				ReferenceSceneEncoder.Placeholder(background, size[0], size[1], size[2], size[3]);
			case "geometry":
				scene.LargestMeshes().Ambient(0x000000).StaticView(true, [0, 0, 0], [0, 0, 0], 1.0).End().GetBytes();
			case "every-kind":
				SceneFixtures.EveryRecordKind().GetBytes();
			case "links":
				SceneFixtures.Links().GetBytes();
			case "hover":
				SceneFixtures.Hover().GetBytes();
			case "camera-input":
				SceneFixtures.CameraInput().GetBytes();
			case "bad-texture":
				scene.Ambient(0x000000).StaticView(true, [0, 0, 0], [0, 0, 0], 1.0).Texture(false, 7, haxe.io.Bytes.ofString("no image")).End().GetBytes();
			case "cut":
				var whole = scene.Ambient(0x000000).End().GetBytes();
				whole.sub(0, ReferenceSceneEncoder.HEADER_SIZE + 4);
			case "huge-keys":
				var camera = scene.Camera(0, 30, 1, [{frame: 1, value: [0, 0, 0]}], [], []).End().GetBytes();
				// The key count of the first track: after the code, type, field of view and id.
				camera.setInt32(ReferenceSceneEncoder.HEADER_SIZE + 2 + 1 + 4 + 4, 0x7FFFFFF0);
				camera;
			case "empty":
				null;
			default:
				Usage();
				null;
		}
		sys.io.File.saveBytes(args[0], stream == null ? haxe.io.Bytes.alloc(0) : haxe.zip.Compress.run(stream, 9));
	}

	static function Usage():Void {
		Sys.stderr().writeString("usage: MakeScene <output file> [RRGGBB [width height offsetX offsetY]] [--records geometry|every-kind|cut|huge-keys|bad-texture|empty|links|hover|camera-input]\n");
		Sys.exit(2);
	}

	static function Number(text:String, max:Int):Int {
		var v = Std.parseInt(text);
		if (v == null || v < 0 || v > max || text.length == 0) {
			Sys.stderr().writeString('MakeScene: bad number $text\n');
			Sys.exit(2);
		}
		return v;
	}
}
