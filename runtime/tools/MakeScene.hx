/**
 * Writes the zlib-compressed placeholder scene stream that a movie built
 * from the runtime sources embeds.
 *
 *   haxe -cp runtime -cp runtime/tools --run MakeScene <output file> [RRGGBB [width height offsetX offsetY]] [--records <kind>]
 *
 * By default the scene is black, 640 by 300 pixels, without offsets, with
 * an ambient light and a start view. The kinds of records, for the
 * end-to-end tests: "geometry", the largest meshes the editor builds
 * before the ambient light; "every-kind", the scene of every record kind
 * (SceneFixtures.EveryRecordKind, whose own header it keeps); "cut", a
 * stream that ends inside its ambient record; "huge-keys", a camera whose
 * track claims more keys than the stream holds; "bad-texture", a texture
 * whose bytes are no image; "damaged-jpeg", two textured planes, one of a
 * JPEG image cut before its scan and one of a whole JPEG image;
 * "damaged-png", a textured plane of a PNG image whose compressed pixels
 * are damaged; "empty", no scene data at all (an empty file);
 * "links", "hover" and "camera-input", the interaction scenes of
 * SceneFixtures, "still-instances", its boxes that stand still, and
 * "still-torus", its torus that stands still in a movie that resizes with
 * its page (their own headers).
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
			case "still-instances":
				SceneFixtures.StillInstances().GetBytes();
			case "still-torus":
				SceneFixtures.StillTorus().GetBytes();
			case "bad-texture":
				scene.Ambient(0x000000).StaticView(true, [0, 0, 0], [0, 0, 0], 1.0).Texture(false, 7, haxe.io.Bytes.ofString("no image")).End().GetBytes();
			case "damaged-jpeg":
				var jpeg = ReferenceSceneEncoder.Jpeg(200);
				// The image up to its scan, without the scan and the end marker.
				var cut = jpeg.sub(0, jpeg.length - 14);
				TexturedPlanes(scene, [7, 8]).Texture(false, 7, cut).Texture(false, 8, jpeg).End().GetBytes();
			case "damaged-png":
				TexturedPlanes(scene, [7]).Texture(false, 7, DamagedPng()).End().GetBytes();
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

	/** A lit plane for each texture id, side by side before the start view, each of a green material with that texture. */
	static function TexturedPlanes(scene:ReferenceSceneEncoder, textures:Array<Int>):ReferenceSceneEncoder {
		scene.Ambient(0x202020);
		for (i in 0...textures.length) {
			scene.Material(1 + i, 0x40C040, 1.0, 0xFFFFFF, 0, 0, 3, 1, 0.1, 20).MaterialTexture(textures[i], 0);
			scene.Resource(1 + i).SmoothAngle(ReferenceSceneEncoder.SmoothCosine(30)).TexturedPlane(1.0, 1.0, 2, 2, 0).ResourceMaterial(1 + i, false, 0.05);
			scene.Instance(1 + i, 1 + i, 0, 0, [[1.4 * (i - (textures.length - 1) / 2), 0, 0], [0, 0, 0], [1, 1, 1]], [[], [], []]);
		}
		return scene.StaticView(true, [-30, 0, 0], [0, 0, 0], 1.0);
	}

	/** A PNG image of 3 x 2 pixels whose compressed pixels are damaged, with its chunk's checksum made anew. */
	static function DamagedPng():haxe.io.Bytes {
		var png = ReferenceSceneEncoder.Png(3, 2, false, [0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x808080]);
		// signature 8, IHDR 25; then the IDAT's length, type, and its data from byte 41
		var idat = 8 + 25;
		var length = (png.get(idat) << 24) | (png.get(idat + 1) << 16) | (png.get(idat + 2) << 8) | png.get(idat + 3);
		png.set(idat + 8 + 3, 0x55);
		png.set(idat + 8 + 4, 0xAA);
		var crc = haxe.crypto.Crc32.make(png.sub(idat + 4, 4 + length));
		for (k in 0...4)
			png.set(idat + 8 + length + k, (crc >>> (24 - 8 * k)) & 0xFF);
		return png;
	}

	static function Usage():Void {
		Sys.stderr().writeString("usage: MakeScene <output file> [RRGGBB [width height offsetX offsetY]] [--records geometry|every-kind|cut|huge-keys|bad-texture|damaged-jpeg|damaged-png|empty|links|hover|camera-input|still-instances]\n");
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
