package com.quarnell.ombrisk3d.render;

import flash.display3D.Context3D;
import flash.display3D.Context3DBlendFactor;
import flash.display3D.Context3DCompareMode;
import flash.display3D.Context3DProgramType;
import flash.display3D.Context3DTriangleFace;
import flash.display3D.Context3DVertexBufferFormat;
import flash.display3D.IndexBuffer3D;
import flash.display3D.Program3D;
import flash.display3D.VertexBuffer3D;

/**
 * The last stage of a frame: its draws (KDrawBatch) onto the context. It
 * clears to the background, sets the frame's program, then for each draw
 * its blending, culling and picture, uploads its constants and draws its
 * chunks, and presents; only what changes is set (KBoundState), from frame
 * to frame too. It keeps the last frame's draws, which DrawAgain draws
 * again as they are.
 *
 * Passes that may write an alpha below 1 leave the frame's alpha as the
 * clear made it: the frame stays opaque, whatever the surfaces' alpha
 * (opaque passes draw unblended and write the 1 it holds). Some players
 * carry out a clear only when a draw follows it in the same frame, so a
 * frame that draws nothing else draws one triangle of zero area, which
 * covers no pixel, with a program of its own.
 */
class KDrawSubmitter {
	/** What the last frame asked of the player (the buffers it uploaded aside, see KRenderer.Work). */
	public var work(default, null) = new KFrameWork();
	/** The milliseconds the last frame's submission took. */
	public var milliseconds(default, null) = 0;
	/** The buffers uploaded so far. */
	public var uploads(default, null) = 0;

	var m_context:Context3D;
	var m_bound:KBoundState;
	var m_blank:Program3D;
	var m_blankVertices:VertexBuffer3D;
	var m_blankIndices:IndexBuffer3D;
	/** The background the blank triangle's constants hold (-1 none), and whether the depth test is set. */
	var m_blankUploaded = -1;
	var m_depthTestSet = false;
	var m_programs = new Map<String, Program3D>();
	/** The program of the last frame of passes: its key, the program, its name and the attributes it reads. */
	var m_key:KProgramKey = null;
	var m_keyProgram:Program3D = null;
	var m_keyName = "";
	var m_keySlots:Array<Int> = [];
	/** The name of the program set last (see KFrameWork.program). */
	var m_programName = "";
	/** Whether the frame's program samples pictures, and whether it reads blocks (KShaderRegisters.BATCH_SLOT). */
	var m_textured = false;
	var m_batched = false;
	/** The batch slot of a pass drawn alone in a frame that draws batches: the first block, at every vertex. */
	var m_firstBlock:VertexBuffer3D = null;
	/**
	 * The last frame, as DrawAgain draws it again: its draws (the first
	 * m_lastCount of m_last), whether they were all opaque, whether its
	 * first and last draws hold the same vertex constants (drawn again, the
	 * first finds its own on the context) and its background. m_lastCount
	 * is -1 when the last frame cannot be drawn again: none was drawn since
	 * the back buffer was set up, it drew nothing but the blank triangle,
	 * or a pass of it reads the noise's phase, which moves on every frame.
	 */
	var m_last:Array<KDrawBatch> = null;
	var m_lastCount = -1;
	var m_lastOpaque = true;
	var m_lastWraps = false;
	var m_lastBackground = 0;

	public function new(context:Context3D) {
		m_context = context;
		m_bound = new KBoundState(context, work);
		m_blank = context.createProgram();
		m_blank.upload(KAGALAssembler.Assemble(KAGALAssembler.VERTEX, "mov op, va0").getData(),
			KAGALAssembler.Assemble(KAGALAssembler.FRAGMENT, "mov oc, fc0").getData());
		m_blankVertices = context.createVertexBuffer(3, 2);
		m_blankVertices.uploadFromVector(flash.Vector.ofArray([0.0, 0.0, 0.0, 0.0, 0.0, 0.0]), 0, 3);
		m_blankIndices = context.createIndexBuffer(3);
		m_blankIndices.uploadFromVector(flash.Vector.ofArray(([0, 1, 2] : Array<UInt>)), 0, 3);
	}

	/** A new back buffer: its state is set again, and the last frame is not drawn again. */
	public function NewBackBuffer():Void {
		m_depthTestSet = false;
		m_lastCount = -1;
	}

	/**
	 * Clears to `background`, draws the first `count` of `batches` with the
	 * program of `key` (none for a frame of no passes; the blank triangle
	 * where nothing else was drawn) and presents.
	 */
	public function Submit(background:Int, batches:Array<KDrawBatch>, count:Int, key:KProgramKey):Void {
		var start = flash.Lib.getTimer();
		Clear(background);
		m_lastCount = -1;
		if (key != null)
			DrawBatches(batches, count, key);
		if (work.draws > 0)
			m_lastBackground = background;
		else
			DrawBlank(background);
		Present();
		milliseconds = flash.Lib.getTimer() - start;
	}

	/** Whether DrawAgain can draw the last frame (see m_lastCount). */
	public function CanDrawAgain():Bool {
		return m_lastCount >= 0 && m_bound.program != m_blank && m_bound.program != null;
	}

	/** Draws the last frame again, as it was, where CanDrawAgain. */
	public function DrawAgain():Void {
		var start = flash.Lib.getTimer();
		Clear(m_lastBackground);
		if (!m_lastOpaque)
			m_context.setColorMask(true, true, true, false);
		if (m_lastWraps)
			m_bound.TakeAsFirst(m_last[m_lastCount - 1], m_last[0]);
		for (i in 0...m_lastCount)
			DrawBatch(m_last[i], i);
		if (!m_lastOpaque)
			m_context.setColorMask(true, true, true, true);
		Present();
		milliseconds = flash.Lib.getTimer() - start;
	}

	public function Dispose():Void {
		m_blank.dispose();
		m_blankVertices.dispose();
		m_blankIndices.dispose();
		for (p in m_programs)
			p.dispose();
		if (m_firstBlock != null)
			m_firstBlock.dispose();
	}

	function Clear(background:Int):Void {
		m_context.clear(((background >> 16) & 0xFF) / 255.0, ((background >> 8) & 0xFF) / 255.0, (background & 0xFF) / 255.0, 1.0);
		if (!m_depthTestSet) {
			m_context.setDepthTest(true, Context3DCompareMode.LESS);
			m_depthTestSet = true;
		}
		work.Clear();
	}

	function Present():Void {
		work.program = m_programName;
		m_context.present();
	}

	/** The frame's draws with its one program, set only when it changes, from frame to frame too. */
	function DrawBatches(batches:Array<KDrawBatch>, count:Int, key:KProgramKey):Void {
		if (!key.Equals(m_key)) {
			m_key = key;
			m_keyName = KShaderLibrary.Name(key);
			m_keyProgram = Program(key, m_keyName);
			m_keySlots = KShaderLibrary.Slots(key);
		}
		m_bound.SetProgram(m_keyProgram);
		m_programName = m_keyName;
		m_textured = key.Has(KProgramKey.TEXTURE);
		m_batched = key.batch != KShaderLibrary.BATCH_ALONE;
		if (!m_textured)
			m_bound.UnbindTexture();
		m_bound.SetSlots(m_keySlots);
		m_bound.ForgetDraws();
		if (m_batched && m_firstBlock == null) {
			m_firstBlock = m_context.createVertexBuffer(KIndexedChunks.MAX_VERTICES, 1);
			var zeros = new flash.Vector<Float>(KIndexedChunks.MAX_VERTICES, true);
			m_firstBlock.uploadFromVector(zeros, 0, KIndexedChunks.MAX_VERTICES);
			uploads++;
		}
		var opaque = !key.Has(KProgramKey.ALPHA_TEST);
		if (!opaque)
			m_context.setColorMask(true, true, true, false);
		for (i in 0...count)
			DrawBatch(batches[i], -1);
		if (!opaque)
			m_context.setColorMask(true, true, true, true);
		// A frame whose passes read the noise's phase looks different every time.
		m_last = batches;
		m_lastCount = key.Has(KProgramKey.NOISE) || key.Has(KProgramKey.SHAKING) ? -1 : count;
		m_lastOpaque = opaque;
		m_lastWraps = count > 1 && SameVertexConstants(batches[0], batches[count - 1]);
	}

	function Program(key:KProgramKey, name:String):Program3D {
		var p = m_programs.get(name);
		if (p != null)
			return p;
		var source = KShaderLibrary.Source(key);
		p = m_context.createProgram();
		p.upload(KAGALAssembler.Assemble(KAGALAssembler.VERTEX, source.vertex).getData(),
			KAGALAssembler.Assemble(KAGALAssembler.FRAGMENT, source.fragment).getData());
		m_programs.set(name, p);
		return p;
	}

	/** Draws the draw's passes; `again` is its place in the last frame when DrawAgain draws that again, else -1. */
	function DrawBatch(batch:KDrawBatch, again:Int):Void {
		var pass = batch.passes[0];
		var state = pass.state;
		m_bound.SetBlending(pass.opaque ? Context3DBlendFactor.ONE : Context3DBlendFactor.SOURCE_ALPHA,
			pass.opaque ? Context3DBlendFactor.ZERO : state.destination);
		m_bound.SetCulling(state.culling);
		if (m_textured)
			m_bound.SetTexture(state.texture);
		if (again < 0)
			m_bound.UploadVertexConstants(batch);
		else
			m_bound.UploadAgain(batch, again);
		m_bound.UploadFragment(state.fragmentConstants);
		var own = batch.buffers;
		if (own != null) {
			m_bound.Bind(own.vertices, state.offsets, m_batched, own.vertices, own.floats - 1);
			Draw(own.indices, own.triangles, own.vertexCount);
			return;
		}
		var chunks = pass.chunks;
		for (i in 0...chunks.length) {
			m_bound.Bind(chunks.vertices[i], state.offsets, m_batched, m_firstBlock, 0);
			Draw(chunks.indices[i], chunks.triangles[i], chunks.vertexCounts[i]);
		}
	}

	/**
	 * The triangle of zero area of a frame that draws nothing else. Its
	 * state stays set from one empty frame to the next: the player pays for
	 * every change of what a draw is made with.
	 */
	function DrawBlank(background:Int):Void {
		if (m_bound.program != m_blank) {
			m_bound.Unbind();
			m_bound.SetCulling(Context3DTriangleFace.NONE);
			m_bound.SetBlending(Context3DBlendFactor.ONE, Context3DBlendFactor.ZERO);
			m_bound.SetProgram(m_blank);
			m_programName = "blank";
			m_context.setVertexBufferAt(0, m_blankVertices, 0, Context3DVertexBufferFormat.FLOAT_2);
			m_blankUploaded = -1;
		}
		if (background != m_blankUploaded) {
			m_context.setProgramConstantsFromVector(Context3DProgramType.FRAGMENT, 0,
				flash.Vector.ofArray([((background >> 16) & 0xFF) / 255.0, ((background >> 8) & 0xFF) / 255.0, (background & 0xFF) / 255.0, 1.0]));
			m_blankUploaded = background;
			work.constants++;
		}
		m_context.drawTriangles(m_blankIndices, 0, 1);
		work.draws++;
		work.triangles++;
		work.vertices += 3;
	}

	static function SameVertexConstants(a:KDrawBatch, b:KDrawBatch):Bool {
		if (a.registers != b.registers)
			return false;
		var u = a.vertexConstants;
		var v = b.vertexConstants;
		for (i in 0...4 * a.registers)
			if (u[i] != v[i])
				return false;
		return true;
	}

	/** One chunk's triangles, counted in the frame's work. */
	inline function Draw(indices:IndexBuffer3D, triangles:Int, vertices:Int):Void {
		m_context.drawTriangles(indices, 0, triangles);
		work.draws++;
		work.triangles += triangles;
		work.vertices += vertices;
	}
}
