import haxe.io.Bytes;
import haxe.io.BytesBuffer;

/** One record of a movie: its code, its body and its bytes as stored (header included). */
typedef MovieTag = {
	code:Int,
	body:Bytes,
	stored:Bytes,
}

/**
 * The records of a Flash movie file, for the build tools and the tests:
 * reads a compressed or plain movie into its header and tags, and writes
 * one back compressed. Fails (with a message) on a movie it cannot walk.
 */
class MovieTags {
	public var version(default, null):Int;
	/** The uncompressed bytes before the first tag: frame size, rate and count. */
	public var header(default, null):Bytes;
	public var tags(default, null):Array<MovieTag>;

	function new() {}

	public static function Read(file:Bytes):MovieTags {
		if (file.length < 8)
			throw "not a movie";
		var signature = file.getString(0, 3);
		if (signature != "CWS" && signature != "FWS")
			throw 'unknown signature $signature';
		var body = signature == "CWS" ? haxe.zip.Uncompress.run(file.sub(8, file.length - 8)) : file.sub(8, file.length - 8);
		if (body.length + 8 != file.getInt32(4))
			throw 'file length field ${file.getInt32(4)} does not match the movie (${body.length + 8})';
		var movie = new MovieTags();
		movie.version = file.get(3);
		if (body.length < 1)
			throw "movie header cut short";
		var rectBits = body.get(0) >> 3;
		var headerSize = Std.int((5 + 4 * rectBits + 7) / 8) + 4;
		if (headerSize > body.length)
			throw "movie header cut short";
		movie.header = body.sub(0, headerSize);
		movie.tags = [];
		var p = headerSize;
		while (p < body.length) {
			if (p + 2 > body.length)
				throw 'tag header cut short at $p';
			var word = body.getUInt16(p);
			var length = word & 0x3F;
			var start = p + 2;
			if (length == 0x3F) {
				if (start + 4 > body.length)
					throw 'tag header cut short at $p';
				length = body.getInt32(start);
				start += 4;
			}
			if (length < 0 || length > body.length - start)
				throw 'tag ${word >> 6} at $p runs past the end of the movie';
			movie.tags.push({code: word >> 6, body: body.sub(start, length), stored: body.sub(p, start + length - p)});
			p = start + length;
		}
		return movie;
	}

	/** The first tag of `code` whose body starts with the 16-bit `id`, if any. */
	public function Find(code:Int, ?id:Int):MovieTag {
		for (t in tags)
			if (t.code == code && (id == null || (t.body.length >= 2 && t.body.getUInt16(0) == id)))
				return t;
		return null;
	}

	/** A tag of `body` in the short form of its header when it fits, else the long form. */
	public static function MakeTag(code:Int, body:Bytes):MovieTag {
		var out = new BytesBuffer();
		if (body.length < 0x3F) {
			out.addByte(((code << 6) | body.length) & 0xFF);
			out.addByte((code << 6) >> 8);
		} else {
			out.addByte(((code << 6) | 0x3F) & 0xFF);
			out.addByte((code << 6) >> 8);
			out.addInt32(body.length);
		}
		out.addBytes(body, 0, body.length);
		return {code: code, body: body, stored: out.getBytes()};
	}

	/** The movie as a compressed file ("CWS"). */
	public function Write():Bytes {
		var body = new BytesBuffer();
		body.addBytes(header, 0, header.length);
		for (t in tags)
			body.addBytes(t.stored, 0, t.stored.length);
		var plain = body.getBytes();
		var packed = haxe.zip.Compress.run(plain, 9);
		var out = new BytesBuffer();
		out.addString("CWS");
		out.addByte(version);
		out.addInt32(plain.length + 8);
		out.addBytes(packed, 0, packed.length);
		return out.getBytes();
	}

	/** The symbol classes of a SymbolClass body, by character id. */
	public static function SymbolNames(body:Bytes):Map<Int, String> {
		if (body.length < 2)
			throw "SymbolClass cut short";
		var count = body.getUInt16(0);
		var p = 2;
		var names = new Map<Int, String>();
		for (i in 0...count) {
			if (p + 2 > body.length)
				throw "SymbolClass cut short";
			var id = body.getUInt16(p);
			var end = p + 2;
			while (end < body.length && body.get(end) != 0)
				end++;
			if (end >= body.length)
				throw "SymbolClass name without its end";
			names.set(id, body.getString(p + 2, end - p - 2));
			p = end + 1;
		}
		return names;
	}
}
