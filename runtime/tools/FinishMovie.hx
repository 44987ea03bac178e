import com.quarnell.ombrisk3d.scene.KSceneRecordCodes;
import com.quarnell.ombrisk3d.scene.KSceneStreamReader;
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
 * symbol classes, one frame and the end record; and the runtime's classes
 * with the creator methods that published scenes call.
 *
 *   haxe -cp runtime -cp runtime/tools --run FinishMovie <compiled.swf> <template.swf> [--any-scene]
 *
 * With --any-scene the scene data need not read (movies of the end-to-end
 * tests that carry a broken scene).
 */
class FinishMovie {
	public static inline var TAG_END = 0;
	public static inline var TAG_SHOW_FRAME = 1;
	public static inline var TAG_SET_BACKGROUND_COLOR = 9;
	public static inline var TAG_DO_ABC_DEFINE = 72;
	public static inline var TAG_DO_ABC = 82;
	public static inline var TAG_FILE_ATTRIBUTES = 69;
	public static inline var TAG_SYMBOL_CLASS = 76;
	public static inline var TAG_DEFINE_BINARY_DATA = 87;

	public static inline var BOOT_CLASS = "haxe";
	public static inline var DOCUMENT_CLASS = "Ombrisk3DSWF";
	public static inline var DATA_CLASS = "Ombrisk3DSWF_sceneInfo";
	public static inline var GEOMETRY_CLASS = "KGeometryResource";
	public static inline var GEOMETRY_PACKAGE = "com.quarnell.ombrisk3d.geometry";

	/** The creator methods of the geometry class that the scene records name. */
	public static var CREATOR_METHODS(default, never) = KSceneRecordCodes.CREATOR_METHODS;

	static function main() {
		var args = Sys.args();
		var anyScene = args.remove("--any-scene");
		if (args.length != 2) {
			Sys.stderr().writeString("usage: FinishMovie <compiled.swf> <template.swf> [--any-scene]\n");
			Sys.exit(2);
		}
		try {
			var movie = MovieTags.Read(sys.io.File.getBytes(args[0]));
			RebindRoot(movie);
			Sys.println(Check(movie, !anyScene));
			sys.io.File.saveBytes(args[1], movie.Write());
		} catch (e:String) {
			Sys.stderr().writeString('FinishMovie: $e\n');
			Sys.exit(1);
		}
	}

	/** Binds character id 0 to the document class instead of the boot class. */
	static function RebindRoot(movie:MovieTags):Void {
		var index = -1;
		for (i in 0...movie.tags.length)
			if (movie.tags[i].code == TAG_SYMBOL_CLASS)
				index = i;
		if (index < 0)
			throw "no SymbolClass tag";
		var names = MovieTags.SymbolNames(movie.tags[index].body);
		if (Lambda.count(names) != 2 || names.get(0) != BOOT_CLASS || names.get(1) != DATA_CLASS)
			throw 'unexpected symbol classes $names';
		var out = new BytesBuffer();
		out.addByte(2);
		out.addByte(0);
		for (entry in [{id: 1, name: DATA_CLASS}, {id: 0, name: DOCUMENT_CLASS}]) {
			out.addByte(entry.id & 0xFF);
			out.addByte(entry.id >> 8);
			out.addString(entry.name);
			out.addByte(0);
		}
		movie.tags[index] = MovieTags.MakeTag(TAG_SYMBOL_CLASS, out.getBytes());
	}

	/**
	 * Checks a finished template and returns the summary of its scene;
	 * throws the first requirement it does not meet. Without `readScene`
	 * the scene data is not read.
	 */
	public static function Check(movie:MovieTags, readScene = true):String {
		if (movie.version < 13)
			throw 'movie version ${movie.version} is older than Flash Player 11';
		var tags = movie.tags;
		if (tags.length == 0 || tags[0].code != TAG_FILE_ATTRIBUTES || tags[0].body.length < 4 || (tags[0].body.get(0) & 0x08) == 0)
			throw "the first tag is no FileAttributes of an ActionScript 3 movie";
		if (tags[tags.length - 1].code != TAG_END)
			throw "the movie does not end with its End tag";
		for (i in 0...tags.length - 1)
			if (tags[i].code == TAG_END)
				throw "an End tag before the last tag";
		if (movie.Find(TAG_SET_BACKGROUND_COLOR) == null)
			throw "no SetBackgroundColor tag";
		if (movie.Find(TAG_SHOW_FRAME) == null)
			throw "no ShowFrame tag";
		var data = tags.filter(t -> t.code == TAG_DEFINE_BINARY_DATA && t.body.length >= 6 && t.body.getUInt16(0) == 1);
		if (data.length != 1)
			throw '${data.length} DefineBinaryData tags of character id 1, not one';
		var abc = movie.Find(TAG_DO_ABC);
		if (abc == null)
			abc = movie.Find(TAG_DO_ABC_DEFINE);
		if (abc == null)
			throw "no bytecode";
		var symbols = movie.Find(TAG_SYMBOL_CLASS);
		if (symbols == null || tags.indexOf(symbols) < tags.indexOf(abc))
			throw "no SymbolClass tag after the bytecode";
		var names = MovieTags.SymbolNames(symbols.body);
		if (names.get(0) != DOCUMENT_CLASS || names.get(1) != DATA_CLASS)
			throw 'the root and the scene data are not bound to $DOCUMENT_CLASS and $DATA_CLASS: $names';
		for (name in [DOCUMENT_CLASS, DATA_CLASS, "KOmbrisk3D", "com.quarnell.ombrisk3d", GEOMETRY_CLASS, GEOMETRY_PACKAGE].concat(CREATOR_METHODS))
			if (!Contains(abc.body, name))
				throw 'the bytecode declares no $name';
		if (!readScene)
			return "the scene data is not read";

		var scene = data[0].body.sub(6, data[0].body.length - 6);
		if (scene.length < 2 || scene.get(0) != 0x78)
			throw "the scene data is no zlib stream";
		var reader = new KSceneStreamReader();
		var read = reader.Read(haxe.zip.Uncompress.run(scene));
		if (read == null)
			throw 'the scene data does not read: ${reader.error}';
		var unbuilt = read.BuildAllResources();
		if (unbuilt != null)
			throw 'the scene\'s meshes cannot be built: $unbuilt';
		return read.Summary();
	}

	static function Contains(haystack:Bytes, text:String):Bool {
		var needle = Bytes.ofString(text);
		var first = needle.get(0);
		for (i in 0...haystack.length - needle.length + 1) {
			if (haystack.get(i) != first)
				continue;
			var k = 1;
			while (k < needle.length && haystack.get(i + k) == needle.get(k))
				k++;
			if (k == needle.length)
				return true;
		}
		return false;
	}
}
