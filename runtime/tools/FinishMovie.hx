import com.quarnell.ombrisk3d.KSceneStreamReader;
import haxe.io.Bytes;
import haxe.io.BytesBuffer;

/**
 * Turns the compiler's movie into the template movie and checks it.
 *
 * The compiler binds the root of the movie to its own boot class; the
 * template binds it to the document class Ombrisk3DSWF, which starts the
 * boot class itself. Everything else is kept as compiled. The result must
 * hold what publishing relies on: an ActionScript 3 movie of Flash Player 11
 * or later with a background record, the scene data as DefineBinaryData of
 * character id 1 (which must read as a scene stream), the bytecode, the
 * symbol classes, one frame and the end record.
 *
 *   haxe -cp runtime -cp runtime/tools --run FinishMovie <compiled.swf> <template.swf>
 */
class FinishMovie {
	static inline var TAG_END = 0;
	static inline var TAG_SHOW_FRAME = 1;
	static inline var TAG_SET_BACKGROUND_COLOR = 9;
	static inline var TAG_DO_ABC = 82;
	static inline var TAG_DO_ABC_DEFINE = 72;
	static inline var TAG_FILE_ATTRIBUTES = 69;
	static inline var TAG_SYMBOL_CLASS = 76;
	static inline var TAG_DEFINE_BINARY_DATA = 87;

	static inline var BOOT_CLASS = "haxe";
	static inline var DOCUMENT_CLASS = "Ombrisk3DSWF";
	static inline var DATA_CLASS = "Ombrisk3DSWF_sceneInfo";

	static function Fail(message:String):Void {
		Sys.stderr().writeString('FinishMovie: $message\n');
		Sys.exit(1);
	}

	static function main() {
		var args = Sys.args();
		if (args.length != 2) {
			Sys.stderr().writeString("usage: FinishMovie <compiled.swf> <template.swf>\n");
			Sys.exit(2);
		}
		var file = sys.io.File.getBytes(args[0]);
		if (file.length < 8)
			Fail("not a movie");
		var signature = file.getString(0, 3);
		var version = file.get(3);
		if (signature != "CWS" && signature != "FWS")
			Fail('unknown signature $signature');
		if (version < 13)
			Fail('movie version $version is older than Flash Player 11');
		var body = signature == "CWS" ? haxe.zip.Uncompress.run(file.sub(8, file.length - 8)) : file.sub(8, file.length - 8);
		if (body.length + 8 != file.getInt32(4))
			Fail('file length field ${file.getInt32(4)} does not match the movie (${body.length + 8})');

		var rectBits = body.get(0) >> 3;
		var headerSize = Std.int((5 + 4 * rectBits + 7) / 8) + 4;
		if (headerSize > body.length)
			Fail("movie header cut short");

		var out = new BytesBuffer();
		out.addBytes(body, 0, headerSize);
		var p = headerSize;
		var codes = [];
		var background = false, binaryData = 0, code = 0, symbolsDone = false, abc:Bytes = null;
		while (p < body.length) {
			if (p + 2 > body.length)
				Fail('tag header cut short at $p');
			var word = body.getUInt16(p);
			code = word >> 6;
			var length = word & 0x3F;
			var start = p + 2;
			if (length == 0x3F) {
				if (start + 4 > body.length)
					Fail('tag header cut short at $p');
				length = body.getInt32(start);
				start += 4;
			}
			if (length < 0 || length > body.length - start)
				Fail('tag $code at $p runs past the end of the movie');
			var tag = body.sub(start, length);
			codes.push(code);
			switch (code) {
				case TAG_FILE_ATTRIBUTES:
					if (codes.length != 1 || length < 4 || (tag.get(0) & 0x08) == 0)
						Fail("the first tag is no FileAttributes of an ActionScript 3 movie");
				case TAG_SET_BACKGROUND_COLOR:
					background = true;
				case TAG_DEFINE_BINARY_DATA:
					if (length < 6)
						Fail("DefineBinaryData cut short");
					if (tag.getUInt16(0) == 1) {
						binaryData++;
						CheckScene(tag.sub(6, length - 6));
					}
				case TAG_DO_ABC | TAG_DO_ABC_DEFINE:
					abc = tag;
				case TAG_SYMBOL_CLASS:
					if (abc == null)
						Fail("SymbolClass before the bytecode");
					var symbols = RebindRoot(tag);
					out.addBytes(TagHeader(TAG_SYMBOL_CLASS, symbols.length), 0, 2);
					out.addBytes(symbols, 0, symbols.length);
					symbolsDone = true;
					p = start + length;
					continue;
				default:
			}
			out.addBytes(body, p, start + length - p);
			p = start + length;
			if (code == TAG_END)
				break;
		}
		if (code != TAG_END || p != body.length)
			Fail("the movie does not end with its End tag");
		if (!background)
			Fail("no SetBackgroundColor tag");
		if (binaryData != 1)
			Fail('$binaryData DefineBinaryData tags of character id 1, not one');
		if (!symbolsDone)
			Fail("no SymbolClass tag");
		if (codes.indexOf(TAG_SHOW_FRAME) < 0)
			Fail("no ShowFrame tag");
		for (name in [DOCUMENT_CLASS, DATA_CLASS, "KOmbrisk3D", "com.quarnell.ombrisk3d"])
			if (!Contains(abc, name))
				Fail('the bytecode declares no $name');

		var finished = out.getBytes();
		var result = new BytesBuffer();
		result.addString("CWS");
		result.addByte(version);
		result.addInt32(finished.length + 8);
		var packed = haxe.zip.Compress.run(finished, 9);
		result.addBytes(packed, 0, packed.length);
		sys.io.File.saveBytes(args[1], result.getBytes());
	}

	/** Tag header in the short form (every tag this tool writes is short). */
	static function TagHeader(code:Int, length:Int):Bytes {
		if (length >= 0x3F)
			Fail("tag too long for the short form");
		var h = Bytes.alloc(2);
		h.setUInt16(0, (code << 6) | length);
		return h;
	}

	/** The symbol classes with the root bound to the document class instead of the boot class. */
	static function RebindRoot(tag:Bytes):Bytes {
		var count = tag.getUInt16(0);
		var p = 2;
		var names = new Map<Int, String>();
		for (i in 0...count) {
			if (p + 2 > tag.length)
				Fail("SymbolClass cut short");
			var id = tag.getUInt16(p);
			var end = p + 2;
			while (end < tag.length && tag.get(end) != 0)
				end++;
			if (end >= tag.length)
				Fail("SymbolClass name without its end");
			names.set(id, tag.getString(p + 2, end - p - 2));
			p = end + 1;
		}
		if (count != 2 || names.get(0) != BOOT_CLASS || names.get(1) != DATA_CLASS)
			Fail('unexpected symbol classes $names');
		var out = new BytesBuffer();
		out.addByte(2);
		out.addByte(0);
		for (entry in [{id: 1, name: DATA_CLASS}, {id: 0, name: DOCUMENT_CLASS}]) {
			out.addByte(entry.id & 0xFF);
			out.addByte(entry.id >> 8);
			out.addString(entry.name);
			out.addByte(0);
		}
		return out.getBytes();
	}

	static function Contains(haystack:Bytes, text:String):Bool {
		var needle = Bytes.ofString(text);
		for (i in 0...haystack.length - needle.length + 1)
			if (haystack.sub(i, needle.length).compare(needle) == 0)
				return true;
		return false;
	}

	static function CheckScene(data:Bytes):Void {
		if (data.length < 2 || data.get(0) != 0x78)
			Fail("the scene data is no zlib stream");
		var reader = new KSceneStreamReader();
		var scene = reader.Read(haxe.zip.Uncompress.run(data));
		if (scene == null)
			Fail('the scene data does not read: ${reader.error}');
		Sys.println(scene.Summary());
	}
}
