package com.quarnell.ombrisk3d.render;

import flash.display3D.Context3D;

/**
 * The second stage of a frame: its passes into draws (KDrawBatch), in
 * their order, and the key of the program they draw with (KProgramKey):
 * the one for the scene's lights, with strips, pictures and cartoon fills
 * where a pass has them, and the alpha test where a pass may write an
 * alpha below 1.
 *
 * Every draw costs the player more than its triangles, the more when
 * constants change between draws, so in a frame without strips the passes
 * recorded one after another that draw with the same state are drawn
 * together, as many as the constant registers hold: each keeps its own
 * constants, in a block of its own, and its triangles their order. Passes
 * that differ only in where they are keep only their matrices in their
 * blocks (see GroupBatches). The fills of instances that stand where they
 * are, recorded one after another and alike but for where they are, are
 * placed in the world together once (KWorldChunks) and drawn as one pass
 * under the view's matrices, whose program reads no blocks. A frame of
 * strips draws a pass a draw: their program reads many constants at every
 * vertex, which read from blocks cost the player more than the draws it
 * saves.
 *
 * The buffers of the fills placed in the world and of the draws of several
 * passes are made once for their chunks and kept while frames draw them.
 */
class KDrawBatcher {
	/** The kinds of draws GroupBatches weighs against drawing a pass a draw, the cheaper first. */
	static var GROUPINGS(default, never) = [KShaderLibrary.BATCH_PLACES, KShaderLibrary.BATCH_LOOKS, KShaderLibrary.BATCH_BLOCKS];
	/** Whether a register of a pass says where it is (KShaderLibrary.BATCH_PLACED). */
	static var PLACED(default, never) = [for (r in 0...KVertexConstants.VC_COUNT) KShaderLibrary.InBlock(r, KShaderLibrary.BATCH_PLACES)];

	/** The frame's draws: the first `count` of them, kept from frame to frame. */
	public var batches(default, null):Array<KDrawBatch> = [];
	public var count(default, null) = 0;
	/** The milliseconds the last frame's batching took. */
	public var milliseconds(default, null) = 0;
	/** The buffers uploaded so far. */
	public var uploads(default, null) = 0;

	var m_context:Context3D;
	/**
	 * The frame's passes as they are drawn, the fills placed in the world
	 * together among them (see PlaceInWorld), and the objects of those,
	 * kept too.
	 */
	var m_drawn:Array<KDrawPass> = [];
	var m_worldPool:Array<KDrawPass> = [];
	/** The fills placed in the world, by the chunks of their first pass; a frame's count stamps those it drew. */
	var m_world = new Map<Int, Array<KWorldChunks>>();
	/** The buffers of the draws of several passes, by their passes' chunks. */
	var m_buffers = new Map<String, KBatchBuffers>();
	var m_frame = 0;
	/** How the frames of the scene read the passes' registers so far (KShaderLibrary.BATCH_ALONE...; see GroupBatches). */
	var m_kind = KShaderLibrary.BATCH_ALONE;
	/** Where each register of a pass goes in a batch program (KShaderLibrary.BatchRegister), for the kind they were made for. */
	var m_blockPlaces:Array<Int> = [];
	var m_blockKind = KShaderLibrary.BATCH_ALONE;

	public function new(context:Context3D) {
		m_context = context;
	}

	/** A new scene: its frames start drawing a pass a draw again. */
	public function SetScene():Void {
		m_kind = KShaderLibrary.BATCH_ALONE;
	}

	/** The draws of the frame's passes (`batches`, `count` of them) and the key of their program; null for a frame of no passes. */
	public function Batch(passes:Array<KDrawPass>):KProgramKey {
		var start = flash.Lib.getTimer();
		count = 0;
		var key = passes.length == 0 ? null : BatchPasses(passes);
		milliseconds = flash.Lib.getTimer() - start;
		return key;
	}

	public function Dispose():Void {
		for (b in m_buffers)
			b.Dispose();
		for (list in m_world)
			for (w in list)
				w.Dispose();
	}

	/** The draws of a frame of passes: placed in the world, grouped and given their constants and buffers; the key of their program. */
	function BatchPasses(passes:Array<KDrawPass>):KProgramKey {
		var parts = 0;
		for (pass in passes)
			parts |= pass.parts;
		var strips = (parts & KProgramKey.STRIPS) != 0;
		var lights = KShaderLibrary.LightsOf(passes[0].vertexRegisters);
		m_frame++;
		PlaceInWorld(passes, !strips && passes.length > 1);
		var kind = KShaderLibrary.BATCH_ALONE;
		if (strips)
			Group(KShaderLibrary.BATCH_ALONE, lights);
		else
			kind = GroupBatches(lights);
		for (i in 0...count)
			Finish(batches[i], kind, lights);
		DisposeUnused();
		return new KProgramKey(lights, parts, kind);
	}

	/**
	 * The frame's passes as they are drawn (m_drawn): the fills of fixed
	 * instances recorded one after another that draw alike but for where
	 * they are go into one pass, placed in the world together
	 * (KWorldChunks), as many as one chunk holds; its matrices are the
	 * view's. With `alone`, so does the fill of a fixed instance that goes
	 * with none, so that passes of other looks may share a draw of looks
	 * (see GroupBatches). The others are drawn as recorded.
	 */
	function PlaceInWorld(passes:Array<KDrawPass>, alone:Bool):Void {
		m_drawn.resize(0);
		var placed = 0;
		var n = passes.length;
		var i = 0;
		while (i < n) {
			var first = passes[i];
			var j = i + 1;
			var placeable = first.fixed && first.chunks.vertexBytes.length == 1;
			if (placeable) {
				var vertices = first.chunks.vertexCounts[0];
				var triangles = first.chunks.triangles[0];
				while (j < n) {
					var pass = passes[j];
					if (!pass.fixed || pass.chunks.vertexBytes.length != 1 || !DrawsAlike(first, pass) || !AlikeButWhere(first, pass))
						break;
					vertices += pass.chunks.vertexCounts[0];
					triangles += pass.chunks.triangles[0];
					if (vertices > KIndexedChunks.MAX_VERTICES || 3 * triangles > KIndexedChunks.MAX_INDICES)
						break;
					j++;
				}
			}
			m_drawn.push(placeable && (alone || j - i > 1) ? WorldPass(passes, i, j - i, placed++) : first);
			i = j;
		}
	}

	/** The pass (the `index`-th of the frame) of the fills of the `count` passes from `from` on, placed in the world together. */
	function WorldPass(passes:Array<KDrawPass>, from:Int, count:Int, index:Int):KDrawPass {
		var first = passes[from];
		var list = m_world.get(first.chunks.id);
		if (list == null) {
			list = [];
			m_world.set(first.chunks.id, list);
		}
		var world:KWorldChunks = null;
		for (w in list)
			if (w.Places(passes, from, count)) {
				world = w;
				break;
			}
		if (world == null) {
			world = new KWorldChunks(m_context, passes, from, count);
			uploads += 2;
			list.push(world);
		}
		world.lastFrame = m_frame;
		if (m_worldPool.length == index)
			m_worldPool.push(new KDrawPass());
		var pass = m_worldPool[index];
		pass.state = first.state;
		pass.parts = first.parts;
		pass.opaque = first.opaque;
		pass.vertexRegisters = first.vertexRegisters;
		var v = pass.vertexConstants;
		var own = first.vertexConstants;
		var at = first.world;
		for (i in 0...4 * first.vertexRegisters)
			v[i] = PLACED[i >> 2] ? at[i] : own[i];
		pass.chunks = world.chunks;
		pass.fixed = true;
		pass.model.LoadIdentity();
		pass.world = at;
		return pass;
	}

	/**
	 * The draws of a frame without strips, and how its program reads the
	 * passes' registers. Passes alike but for where they are (instances of
	 * one look, say) share a draw whose program reads only their matrices
	 * from their blocks ("-places"), and passes placed alike (those placed
	 * in the world) one whose program reads all but their matrices from
	 * their blocks ("-looks"): either costs the player far less at every
	 * vertex than reading whole blocks ("-batch"). The frame takes the kind
	 * of the fewest draws, the cheaper of equals. A scene's frames only
	 * ever go from drawing a pass a draw to places or looks, and from any
	 * to whole blocks, never back: changing back and forth as the passes
	 * change (a mouse-over, say) would cost the player a new pipeline each
	 * time.
	 */
	function GroupBatches(lights:Int):Int {
		var kind = m_kind;
		if (kind != KShaderLibrary.BATCH_BLOCKS) {
			var draws = kind == KShaderLibrary.BATCH_ALONE ? m_drawn.length : Group(kind, lights);
			var from = kind;
			for (other in GROUPINGS)
				if (from == KShaderLibrary.BATCH_ALONE || other == KShaderLibrary.BATCH_BLOCKS) {
					var n = Group(other, lights);
					if (n < draws) {
						kind = other;
						draws = n;
					}
				}
		}
		Group(kind, lights);
		m_kind = kind;
		return kind;
	}

	/**
	 * The frame's passes into draws (`batches`) for a program of `lights`
	 * lights that reads them as `kind` says, their count: a pass joins the
	 * draw of the one recorded before it when it draws with the same state,
	 * program attributes, picture and fragment constants from one chunk of
	 * the same layout (for places, with the same registers but those of
	 * where it is; for looks, with the same registers of where it is), while
	 * the draw has room for its block of constants and its vertices and
	 * triangles; else it starts a draw. A pass a draw for BATCH_ALONE.
	 */
	function Group(kind:Int, lights:Int):Int {
		var blocks = kind == KShaderLibrary.BATCH_ALONE ? 1 : KShaderLibrary.BatchBlocks(kind, lights);
		count = 0;
		var current:KDrawBatch = null;
		for (pass in m_drawn) {
			if (current != null && Joins(current, pass, blocks) && ReadsAlike(kind, current.passes[0], pass)) {
				current.Add(pass);
				continue;
			}
			if (batches.length == count)
				batches.push(new KDrawBatch());
			current = batches[count++];
			current.Start(pass);
		}
		return count;
	}

	/** Whether `pass` holds the registers that a program reading blocks as `kind` says reads directly from `first`'s (the frame's own aside). */
	static function ReadsAlike(kind:Int, first:KDrawPass, pass:KDrawPass):Bool {
		return switch (kind) {
			case KShaderLibrary.BATCH_PLACES: AlikeButWhere(first, pass);
			case KShaderLibrary.BATCH_LOOKS: PlacedAlike(first, pass);
			default: true;
		}
	}

	/** Whether two passes hold the same vertex constants of where they are. */
	static function PlacedAlike(a:KDrawPass, b:KDrawPass):Bool {
		var u = a.vertexConstants;
		var v = b.vertexConstants;
		for (r in KShaderLibrary.BATCH_PLACED)
			for (i in 4 * r...4 * r + 4)
				if (u[i] != v[i])
					return false;
		return true;
	}

	/** Whether two passes hold the same vertex constants but those of where they are. */
	static function AlikeButWhere(a:KDrawPass, b:KDrawPass):Bool {
		var u = a.vertexConstants;
		var v = b.vertexConstants;
		for (r in 0...a.vertexRegisters)
			if (!PLACED[r])
				for (i in 4 * r...4 * r + 4)
					if (u[i] != v[i])
						return false;
		return true;
	}

	static function Joins(batch:KDrawBatch, pass:KDrawPass, blocks:Int):Bool {
		return batch.count < blocks && DrawsAlike(batch.passes[0], pass)
			&& batch.vertices + pass.chunks.vertexCounts[0] <= KIndexedChunks.MAX_VERTICES
			&& 3 * (batch.triangles + pass.chunks.triangles[0]) <= KIndexedChunks.MAX_INDICES;
	}

	/** Whether two passes draw with the same state, program attributes, picture and fragment constants, each from one chunk of the same layout. */
	static function DrawsAlike(first:KDrawPass, pass:KDrawPass):Bool {
		return pass.chunks.length == 1 && first.chunks.length == 1 && pass.chunks.floats == first.chunks.floats && pass.opaque == first.opaque
			&& pass.vertexRegisters == first.vertexRegisters && pass.state.DrawsAs(first.state, pass.opaque);
	}

	/**
	 * The draw's constants: a pass's as they are, or in a frame that draws
	 * batches (`kind`) each pass's block and the registers read directly,
	 * from the first pass (see KShaderLibrary.BatchRegister); and for
	 * several passes their buffers, made once for their chunks.
	 */
	function Finish(batch:KDrawBatch, kind:Int, lights:Int):Void {
		var registers = batch.passes[0].vertexRegisters;
		var v = batch.vertexConstants;
		if (kind == KShaderLibrary.BATCH_ALONE) {
			var own = batch.passes[0].vertexConstants;
			for (i in 0...4 * registers)
				v[i] = own[i];
			batch.registers = registers;
		} else {
			if (m_blockPlaces.length != registers || m_blockKind != kind) {
				m_blockPlaces = [for (r in 0...registers) KShaderLibrary.BatchRegister(r, kind, lights)];
				m_blockKind = kind;
			}
			var blockFloats = 4 * KShaderLibrary.BatchBlock(kind, lights);
			var directBase = KShaderLibrary.BatchDirectBase(kind, lights);
			var places = m_blockPlaces;
			for (k in 0...batch.count) {
				var own = batch.passes[k].vertexConstants;
				for (r in 0...registers) {
					var direct = places[r] >= directBase;
					if (direct && k > 0)
						continue;
					var at = 4 * places[r] + (direct ? 0 : k * blockFloats);
					for (c in 0...4)
						v[at + c] = own[4 * r + c];
				}
			}
			batch.registers = KShaderLibrary.MAX_REGISTERS;
		}
		if (batch.count == 1) {
			batch.buffers = null;
			batch.chunks.resize(0);
			return;
		}
		var block = KShaderLibrary.BatchBlock(kind, lights);
		if (!batch.SameChunks() || batch.buffers.registers != block) {
			var key = '$block';
			for (k in 0...batch.count)
				key += ',' + batch.passes[k].chunks.id;
			var buffers = m_buffers.get(key);
			if (buffers == null) {
				var chunks = [for (k in 0...batch.count) batch.passes[k].chunks];
				buffers = new KBatchBuffers(m_context, chunks, block);
				m_buffers.set(key, buffers);
				uploads += 2;
			}
			batch.buffers = buffers;
			batch.chunks.resize(0);
			for (k in 0...batch.count)
				batch.chunks.push(batch.passes[k].chunks);
		}
		batch.buffers.lastFrame = m_frame;
	}

	/** The buffers of draws and the fills placed in the world that no frame has drawn for a while (their passes changed) go. */
	function DisposeUnused():Void {
		if (m_frame % 64 != 0)
			return;
		for (key in [for (k in m_world.keys()) k]) {
			var list = m_world.get(key);
			var kept = [];
			for (w in list)
				if (w.lastFrame < m_frame - 64)
					w.Dispose();
				else
					kept.push(w);
			if (kept.length == 0)
				m_world.remove(key);
			else
				m_world.set(key, kept);
		}
		var old = [];
		for (key in m_buffers.keys())
			if (m_buffers.get(key).lastFrame < m_frame - 64)
				old.push(key);
		for (key in old) {
			var b = m_buffers.get(key);
			m_buffers.remove(key);
			for (i in 0...batches.length)
				if (batches[i].buffers == b)
					batches[i].buffers = null;
			b.Dispose();
		}
	}
}
