package com.quarnell.ombrisk3d.render;

import haxe.io.Bytes;
import haxe.io.BytesBuffer;

/**
 * Assembles AGAL (version 1) shader text into the bytecode that
 * Program3D.upload takes: a 7-byte header, then one 24-byte token per
 * instruction, all little-endian:
 *
 *   [opcode: 32 bits][destination: 32][source 1: 64][source 2 or sampler: 64]
 *
 *   destination  bits 0-15 register number, 16-19 write mask, 24-27 register type
 *   source       bits 0-15 register number, 16-23 indirect offset, 24-31 swizzle,
 *                32-35 register type, 40-43 index register type,
 *                48-49 index component, 63 indirect
 *   sampler      bits 0-15 sampler number, 16-23 level-of-detail bias,
 *                32-35 register type (5), 40-43 texture format, 44-47 dimension,
 *                48-51 special flags, 52-55 wrapping, 56-59 mipmap, 60-63 filter
 *
 * One instruction a line: `opcode destination, source1[, source2]`, with
 * `//` comments. Registers: va, vc, vt, op and v in vertex programs; fc,
 * ft, fs, oc and v in fragment programs; `.xyz` after a destination is its
 * write mask, after a source its swizzle (rgba spell the same; a short
 * swizzle repeats its last component, and each written component takes
 * the swizzle's component of its place, so a swizzle of two or three
 * components may feed only that many first components: `mov vt0.zw,
 * vt1.zw` is refused, `mov vt0.zw, vt1.xxzw` is meant). A constant may be addressed
 * indirectly in a vertex program: `vc[va0.x+4]`. A sampler takes its
 * options in angle brackets: `tex ft0, v0, fs0 <2d, linear, repeat, mipnone>`.
 *
 * The assembler knows the limits of version 1 (200 instructions, the
 * register counts below) and refuses what breaks them with the line.
 */
class KAGALAssembler {
	public static inline var VERTEX = 0;
	public static inline var FRAGMENT = 1;

	public static inline var MAX_INSTRUCTIONS = 200;
	public static inline var TOKEN_SIZE = 24;
	public static inline var HEADER_SIZE = 7;

	static inline var TYPE_ATTRIBUTE = 0;
	static inline var TYPE_CONSTANT = 1;
	static inline var TYPE_TEMPORARY = 2;
	static inline var TYPE_OUTPUT = 3;
	static inline var TYPE_VARYING = 4;
	static inline var TYPE_SAMPLER = 5;

	public static inline var OPERANDS_SOURCE1 = 1;
	public static inline var OPERANDS_SOURCE2 = 2;
	public static inline var NO_DESTINATION = 4;
	public static inline var SAMPLES = 8;
	public static inline var FRAGMENT_ONLY = 16;
	/** The result takes its sources whole, whatever components it writes (dp4, m44...). */
	public static inline var WHOLE_SOURCES = 32;

	/** Name, opcode and operand flags of every instruction of version 1. */
	static var OPCODES:Array<{name:String, code:Int, flags:Int}> = [
		{name: "mov", code: 0x00, flags: OPERANDS_SOURCE1},
		{name: "add", code: 0x01, flags: OPERANDS_SOURCE2},
		{name: "sub", code: 0x02, flags: OPERANDS_SOURCE2},
		{name: "mul", code: 0x03, flags: OPERANDS_SOURCE2},
		{name: "div", code: 0x04, flags: OPERANDS_SOURCE2},
		{name: "rcp", code: 0x05, flags: OPERANDS_SOURCE1},
		{name: "min", code: 0x06, flags: OPERANDS_SOURCE2},
		{name: "max", code: 0x07, flags: OPERANDS_SOURCE2},
		{name: "frc", code: 0x08, flags: OPERANDS_SOURCE1},
		{name: "sqt", code: 0x09, flags: OPERANDS_SOURCE1},
		{name: "rsq", code: 0x0A, flags: OPERANDS_SOURCE1},
		{name: "pow", code: 0x0B, flags: OPERANDS_SOURCE2},
		{name: "log", code: 0x0C, flags: OPERANDS_SOURCE1},
		{name: "exp", code: 0x0D, flags: OPERANDS_SOURCE1},
		{name: "nrm", code: 0x0E, flags: OPERANDS_SOURCE1 | WHOLE_SOURCES},
		{name: "sin", code: 0x0F, flags: OPERANDS_SOURCE1},
		{name: "cos", code: 0x10, flags: OPERANDS_SOURCE1},
		{name: "crs", code: 0x11, flags: OPERANDS_SOURCE2 | WHOLE_SOURCES},
		{name: "dp3", code: 0x12, flags: OPERANDS_SOURCE2 | WHOLE_SOURCES},
		{name: "dp4", code: 0x13, flags: OPERANDS_SOURCE2 | WHOLE_SOURCES},
		{name: "abs", code: 0x14, flags: OPERANDS_SOURCE1},
		{name: "neg", code: 0x15, flags: OPERANDS_SOURCE1},
		{name: "sat", code: 0x16, flags: OPERANDS_SOURCE1},
		{name: "m33", code: 0x17, flags: OPERANDS_SOURCE2 | WHOLE_SOURCES},
		{name: "m44", code: 0x18, flags: OPERANDS_SOURCE2 | WHOLE_SOURCES},
		{name: "m34", code: 0x19, flags: OPERANDS_SOURCE2 | WHOLE_SOURCES},
		{name: "kil", code: 0x27, flags: OPERANDS_SOURCE1 | NO_DESTINATION | FRAGMENT_ONLY},
		{name: "tex", code: 0x28, flags: OPERANDS_SOURCE2 | SAMPLES | FRAGMENT_ONLY},
		{name: "sge", code: 0x29, flags: OPERANDS_SOURCE2},
		{name: "slt", code: 0x2A, flags: OPERANDS_SOURCE2},
		{name: "seq", code: 0x2C, flags: OPERANDS_SOURCE2},
		{name: "sne", code: 0x2D, flags: OPERANDS_SOURCE2},
	];

	/** The bytecode of `source` as a program of `programType` (VERTEX or FRAGMENT); throws KAGALError. */
	public static function Assemble(programType:Int, source:String):Bytes {
		if (programType != VERTEX && programType != FRAGMENT)
			throw new KAGALError('unknown program type $programType');
		var out = new BytesBuffer();
		out.addByte(0xA0);
		out.addInt32(1);
		out.addByte(0xA1);
		out.addByte(programType);
		var count = 0;
		var lines = source.split("\n");
		for (i in 0...lines.length) {
			var text = lines[i];
			var comment = text.indexOf("//");
			if (comment >= 0)
				text = text.substr(0, comment);
			text = StringTools.trim(text);
			if (text.length == 0)
				continue;
			if (++count > MAX_INSTRUCTIONS)
				throw new KAGALError('line ${i + 1}: more than $MAX_INSTRUCTIONS instructions');
			var line = new KAGALLine(programType, i + 1);
			line.Encode(text, out);
		}
		return out.getBytes();
	}

	/** The opcode entry of `name`, or null. */
	public static function FindOpcode(name:String):{name:String, code:Int, flags:Int} {
		for (o in OPCODES)
			if (o.name == name)
				return o;
		return null;
	}
}

/** One instruction line being encoded. */
private class KAGALLine {
	var m_programType:Int;
	var m_line:Int;

	public function new(programType:Int, line:Int) {
		m_programType = programType;
		m_line = line;
	}

	function Fail(message:String):Dynamic {
		throw new KAGALError('line $m_line: $message');
	}

	public function Encode(text:String, out:BytesBuffer):Void {
		var space = 0;
		while (space < text.length && !IsSpace(text.charCodeAt(space)))
			space++;
		var name = text.substr(0, space).toLowerCase();
		var op = KAGALAssembler.FindOpcode(name);
		if (op == null)
			Fail('unknown opcode "$name"');
		if ((op.flags & KAGALAssembler.FRAGMENT_ONLY) != 0 && m_programType != KAGALAssembler.FRAGMENT)
			Fail('"$name" is only for fragment programs');
		var rest = StringTools.trim(text.substr(space));
		var samplerText:String = null;
		if ((op.flags & KAGALAssembler.SAMPLES) != 0) {
			var open = rest.indexOf("<");
			if (open >= 0) {
				var close = rest.indexOf(">", open);
				if (close < 0)
					Fail("the sampler options lack their closing >");
				samplerText = rest.substring(open + 1, close);
				if (StringTools.trim(rest.substr(close + 1)).length != 0)
					Fail("text after the sampler options");
				rest = rest.substr(0, open);
			}
		}
		var operands = rest.length == 0 ? [] : [for (o in rest.split(",")) StringTools.trim(o)];
		var hasDestination = (op.flags & KAGALAssembler.NO_DESTINATION) == 0;
		var sources = (op.flags & KAGALAssembler.OPERANDS_SOURCE2) != 0 ? 2 : 1;
		var expected = sources + (hasDestination ? 1 : 0);
		if (operands.length != expected)
			Fail('"$name" takes $expected operands, not ${operands.length}');

		out.addInt32(op.code);
		var at = 0;
		var mask = 0;
		if (hasDestination)
			mask = EncodeDestination(operands[at++], out);
		else
			out.addInt32(0);
		if (hasDestination && (op.flags & (KAGALAssembler.WHOLE_SOURCES | KAGALAssembler.SAMPLES)) == 0)
			for (k in at...operands.length)
				CheckFeeds(operands[k], mask);
		EncodeSource(operands[at++], out);
		if (sources == 1) {
			out.addInt32(0);
			out.addInt32(0);
		} else if ((op.flags & KAGALAssembler.SAMPLES) != 0)
			EncodeSampler(operands[at], samplerText, out);
		else
			EncodeSource(operands[at], out);
	}

	static function IsSpace(c:Int):Bool {
		return c == 32 || c == 9 || c == 13;
	}

	/** The register type and number of `name` ("vt3", "op"); the type is -1 for an unknown name. */
	function ParseRegister(text:String):{type:Int, number:Int, limit:Int} {
		var letters = 0;
		while (letters < text.length && text.charCodeAt(letters) >= "a".code && text.charCodeAt(letters) <= "z".code)
			letters++;
		var prefix = text.substr(0, letters);
		var digits = text.substr(letters);
		var vertex = m_programType == KAGALAssembler.VERTEX;
		var type = -1;
		var limit = 0;
		switch (prefix) {
			case "va" if (vertex):
				type = 0;
				limit = 8;
			case "vc" if (vertex):
				type = 1;
				limit = 128;
			case "vt" if (vertex):
				type = 2;
				limit = 8;
			case "op" if (vertex):
				type = 3;
				limit = 1;
			case "fc" if (!vertex):
				type = 1;
				limit = 28;
			case "ft" if (!vertex):
				type = 2;
				limit = 8;
			case "oc" if (!vertex):
				type = 3;
				limit = 1;
			case "fs" if (!vertex):
				type = 5;
				limit = 8;
			case "v":
				type = 4;
				limit = 8;
			default:
				Fail('unknown register "$text" in a ${vertex ? "vertex" : "fragment"} program');
		}
		var number = 0;
		if (digits.length > 0) {
			for (i in 0...digits.length) {
				var c = digits.charCodeAt(i);
				if (c < "0".code || c > "9".code || i > 3)
					Fail('bad register "$text"');
			}
			number = Std.parseInt(digits);
		} else if (type != 3)
			Fail('register "$text" lacks its number');
		if (number >= limit)
			Fail('register "$text" is beyond the $limit of its kind');
		return {type: type, number: number, limit: limit};
	}

	/** The register part and the component part of "vt0.xyz". */
	function Split(text:String):Array<String> {
		var dot = text.lastIndexOf(".");
		var bracket = text.lastIndexOf("]");
		if (dot < 0 || dot < bracket)
			return [text, null];
		return [text.substr(0, dot), text.substr(dot + 1)];
	}

	static function Component(c:Int):Int {
		return switch (c) {
			case "x".code, "r".code: 0;
			case "y".code, "g".code: 1;
			case "z".code, "b".code: 2;
			case "w".code, "a".code: 3;
			default: -1;
		}
	}

	/**
	 * Refuses a source whose short swizzle would feed a written component
	 * from a place it does not spell (its last component, repeated).
	 */
	function CheckFeeds(text:String, mask:Int):Void {
		var swizzle = Split(text)[1];
		if (swizzle == null || swizzle.length == 1 || swizzle.length >= 4)
			return;
		if (mask >> swizzle.length != 0)
			Fail('the swizzle of "$text" has ${swizzle.length} components, fewer than the places written to: spell all four');
	}

	/** Encodes `text` as the destination; returns its write mask. */
	function EncodeDestination(text:String, out:BytesBuffer):Int {
		var parts = Split(text);
		if (parts[0].indexOf("[") >= 0)
			Fail('a destination cannot be addressed indirectly: "$text"');
		var r = ParseRegister(parts[0]);
		var writable = m_programType == KAGALAssembler.VERTEX ? (r.type == 2 || r.type == 3 || r.type == 4) : (r.type == 2 || r.type == 3);
		if (!writable)
			Fail('"${parts[0]}" cannot be written');
		var mask = 0xF;
		if (parts[1] != null) {
			mask = 0;
			var last = -1;
			for (i in 0...parts[1].length) {
				var c = Component(parts[1].charCodeAt(i));
				if (c < 0 || c <= last)
					Fail('bad write mask ".${parts[1]}"');
				last = c;
				mask |= 1 << c;
			}
			if (mask == 0)
				Fail('bad write mask ".${parts[1]}"');
		}
		out.addInt32(r.number | (mask << 16) | (r.type << 24));
		return mask;
	}

	function Swizzle(text:String):Int {
		if (text == null)
			return 0xE4;
		if (text.length < 1 || text.length > 4)
			Fail('bad swizzle ".$text"');
		var swizzle = 0;
		var c = 0;
		for (i in 0...4) {
			if (i < text.length) {
				c = Component(text.charCodeAt(i));
				if (c < 0)
					Fail('bad swizzle ".$text"');
			}
			swizzle |= c << (2 * i);
		}
		return swizzle;
	}

	function EncodeSource(text:String, out:BytesBuffer):Void {
		var parts = Split(text);
		var register = parts[0];
		var swizzle = Swizzle(parts[1]);
		var open = register.indexOf("[");
		if (open < 0) {
			var r = ParseRegister(register);
			if (r.type == 3)
				Fail('"$register" cannot be read');
			if (r.type == 5)
				Fail('sampler "$register" can only be the sampler of tex');
			out.addInt32(r.number | (swizzle << 24));
			out.addInt32(r.type);
			return;
		}
		// vc[va0.x+4]: the constant at the index register's component plus the offset.
		if (m_programType != KAGALAssembler.VERTEX || register.charAt(register.length - 1) != "]")
			Fail('bad indirect address "$text"');
		if (register.substr(0, open) != "vc")
			Fail('only constants can be addressed indirectly: "$text"');
		var inside = register.substring(open + 1, register.length - 1);
		var offset = 0;
		var plus = inside.indexOf("+");
		if (plus >= 0) {
			var digits = StringTools.trim(inside.substr(plus + 1));
			var value = Std.parseInt(digits);
			if (value == null || digits.length == 0 || Std.string(value) != digits || value < 0 || value > 255)
				Fail('bad indirect offset in "$text"');
			offset = value;
			inside = StringTools.trim(inside.substr(0, plus));
		}
		var index = Split(inside);
		if (index[1] == null || index[1].length != 1 || Component(index[1].charCodeAt(0)) < 0)
			Fail('the index register of "$text" needs one component');
		var r = ParseRegister(index[0]);
		if (r.type != 0 && r.type != 2)
			Fail('the index register of "$text" must be an attribute or a temporary');
		out.addInt32(r.number | (offset << 16) | (swizzle << 24));
		out.addInt32(1 | (r.type << 8) | (Component(index[1].charCodeAt(0)) << 16) | (1 << 31));
	}


	function EncodeSampler(text:String, options:String, out:BytesBuffer):Void {
		var r = ParseRegister(text);
		if (r.type != 5)
			Fail('"$text" is no sampler');
		var format = 0;
		var dimension = 0;
		var special = 0;
		var wrapping = 0;
		var mipmap = 0;
		var filter = 0;
		if (options != null) {
			for (raw in options.split(",")) {
				var o = StringTools.trim(raw).toLowerCase();
				switch (o) {
					case "":
					case "2d":
						dimension = 0;
					case "cube":
						dimension = 1;
					case "3d":
						dimension = 2;
					case "rgba":
						format = 0;
					case "dxt1":
						format = 1;
					case "dxt5":
						format = 2;
					case "centroid":
						special |= 1;
					case "single":
						special |= 2;
					case "ignoresampler":
						special |= 4;
					case "clamp":
						wrapping = 0;
					case "repeat", "wrap":
						wrapping = 1;
					case "mipnone", "nomip":
						mipmap = 0;
					case "mipnearest":
						mipmap = 1;
					case "miplinear":
						mipmap = 2;
					case "nearest":
						filter = 0;
					case "linear":
						filter = 1;
					default:
						Fail('unknown sampler option "$o"');
				}
			}
		}
		out.addInt32(r.number);
		out.addInt32(5 | (format << 8) | (dimension << 12) | (special << 16) | (wrapping << 20) | (mipmap << 24) | (filter << 28));
	}
}
