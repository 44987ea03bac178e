/**
 * Writes the zlib-compressed placeholder scene stream that a movie built
 * from the runtime sources embeds.
 *
 *   haxe -cp runtime/tools --run MakeScene <output file> [RRGGBB [width height offsetX offsetY]]
 *
 * By default the scene is black, 640 by 300 pixels, without offsets.
 */
class MakeScene {
	static function main() {
		var args = Sys.args();
		if (args.length != 1 && args.length != 2 && args.length != 6)
			Usage();
		var background = args.length > 1 ? Number("0x" + args[1], 0xFFFFFF) : 0x000000;
		var size = [640, 300, 0, 0];
		for (i in 2...args.length)
			size[i - 2] = Number(args[i], 0xFFFF);
		var stream = SceneBytes.Placeholder(background, size[0], size[1], size[2], size[3]);
		sys.io.File.saveBytes(args[0], haxe.zip.Compress.run(stream, 9));
	}

	static function Usage():Void {
		Sys.stderr().writeString("usage: MakeScene <output file> [RRGGBB [width height offsetX offsetY]]\n");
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
